// Material extensions: a standard material base plus extension data (a std140
// uniform block, one 2-D texture with its own sampler) drawn with a custom
// main fragment shader from a shader asset over the standard vertex stage.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "eng/app/app.hpp"
#include "eng/asset/asset_plugin.hpp"
#include "eng/asset/image.hpp"
#include "eng/asset/shader_source.hpp"
#include "eng/ecs/query.hpp"
#include "eng/render/material.hpp"
#include "eng/render/shadow.hpp"
#include "eng/render/skin.hpp"
#include "eng/transform/transform.hpp"
#include "eng/transform/visibility.hpp"

namespace eng {

// What an extension type provides:
//   static std::string_view fragment_shader();  the shader asset's path
//   uniforms() const: a trivially copyable std140 value (whole vec4s), bound
//     as the block named "Extension";
//   texture() const: std::optional<Handle<Image>>, bound as `extension_texture`.
// The extension draws only once that texture is on the GPU.
template <class E>
concept MaterialExtension = requires(const E& e) {
  { E::fragment_shader() } -> std::convertible_to<std::string_view>;
  {e.uniforms()};
  { e.texture() } -> std::convertible_to<std::optional<Handle<Image>>>;
}
&&std::is_trivially_copyable_v<decltype(std::declval<const E&>().uniforms())>;

template <MaterialExtension E>
struct ExtendedMaterial {
  StandardMaterial base;
  E extension;
};

// The material component of an entity drawn with an extended material (beside Mesh3d).
template <MaterialExtension E>
struct ExtendedMaterial3d {
  Handle<ExtendedMaterial<E>> material;
};

// One extended material as the renderer reads it once per frame.
struct ExtendedMaterialData {
  const StandardMaterial* base = nullptr;
  std::vector<std::byte> uniforms;
  std::optional<Handle<Image>> texture;
};

// One entity drawn with an extended material this frame.
struct ExtendedMaterialDraw {
  Handle<Mesh> mesh;
  std::uint64_t material = 0;  // asset id in the kind's store
  const GlobalTransform* global = nullptr;
  const SkinnedMeshJoints* joints = nullptr;
  bool shadow_caster = true;  // false: marked NotShadowCaster
  float opacity = 1.0f;       // its SeeThrough, as for standard materials
};

// An extension type without its type: how the renderer finds its draws and data.
struct ExtendedMaterialKind {
  std::string name;  // for logs
  Handle<ShaderSource> shader;
  std::function<void(World&, const std::function<void(const ExtendedMaterialDraw&)>&)>
      for_each_draw;
  // False when no material has that id.
  std::function<bool(const World&, std::uint64_t material, ExtendedMaterialData& out)> read;
  // False: stays out of shadow maps, as if every entity with it were marked
  // NotShadowCaster. Casters are drawn depth only, without the extension's shader.
  bool casts_shadows = true;
};

struct ExtendedMaterialKinds {
  std::vector<ExtendedMaterialKind> kinds;
};

// Registers ExtendedMaterial<E>: its asset store, its draws and its shader,
// loaded from E::fragment_shader(). Needs AssetPlugin and RenderPlugin first.
template <MaterialExtension E>
struct ExtendedMaterialPlugin final : Plugin {
  bool casts_shadows = true;

  void build(App& app) override {
    using Material = ExtendedMaterial<E>;
    init_asset<Material>(app);
    init_asset<ShaderSource>(app);
    const AssetServer* server = app.world().resource<AssetServer>();
    CHECK(server != nullptr, "ExtendedMaterialPlugin needs AssetPlugin first");
    ExtendedMaterialKind kind;
    kind.name = std::string(type_name<E>());
    kind.shader = server->load<ShaderSource>(E::fragment_shader());
    kind.casts_shadows = casts_shadows;
    kind.for_each_draw = [](World& world,
                            const std::function<void(const ExtendedMaterialDraw&)>& sink) {
      Query<const Mesh3d&, const ExtendedMaterial3d<E>&, const GlobalTransform&,
            Option<const SkinnedMeshJoints&>, Option<const InheritedVisibility&>,
            Option<const NotShadowCaster&>, Option<const SeeThrough&>>
          draws(world, ChangeWindow{0, world.change_tick()});
      for (auto [entity, mesh, material, global, joints, shown, no_shadow, see_through] : draws) {
        if (shown != nullptr && !shown->visible) continue;
        sink(ExtendedMaterialDraw{mesh.mesh, material.material.id.value, &global, joints,
                                  no_shadow == nullptr, see_through ? see_through->opacity : 1.0f});
      }
    };
    kind.read = [](const World& world, std::uint64_t id, ExtendedMaterialData& out) {
      const Assets<Material>* assets = world.resource<Assets<Material>>();
      const Material* m = assets ? assets->get(Handle<Material>{AssetId{id}}) : nullptr;
      if (m == nullptr) return false;
      const auto block = m->extension.uniforms();
      static_assert(sizeof(block) % 16 == 0, "an extension's uniforms are whole std140 vec4s");
      out.base = &m->base;
      out.uniforms.resize(sizeof(block));
      std::memcpy(out.uniforms.data(), &block, sizeof(block));
      out.texture = m->extension.texture();
      return true;
    };
    if (!app.world().has_resource<ExtendedMaterialKinds>())
      app.insert_resource(ExtendedMaterialKinds{});
    app.world().resource_mut<ExtendedMaterialKinds>()->kinds.push_back(std::move(kind));
  }
};

}  // namespace eng
