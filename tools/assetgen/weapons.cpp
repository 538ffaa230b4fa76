// Weapon shapes: each model is built from boxes, rods and lathes around the
// barrel axis, with its handles centred on the grip points of the table.
#include "weapons.hpp"

#include <numbers>

#include "eng/core/check.hpp"
#include "glb.hpp"
#include "shared/champion_files.hpp"

namespace quillmere::assetgen {
namespace {

enum Finish : int { Polymer, Metal, Rubber, Canopy, FINISH_COUNT };

constexpr Srgb DARK{56, 58, 62};
constexpr Srgb MID{124, 126, 130};
constexpr Srgb LIGHT{198, 200, 203};
constexpr Srgb WHITE{234, 235, 237};
constexpr Srgb BLACK{26, 27, 31};
constexpr float HALF_PI = std::numbers::pi_v<float> / 2.0F;

Paint tint(Srgb c) { return Paint{.color = linear(c)}; }

// One mesh per finish; a weapon is the sum of its parts.
struct Kit {
  std::array<Mesh, FINISH_COUNT> parts;

  void box(Finish f, glm::vec3 centre, glm::vec3 size, Srgb c) {
    add_box(parts[f], centre, size, tint(c));
  }
  void tilted_box(Finish f, glm::vec3 centre, glm::vec3 size, float roll, Srgb c) {
    add_box(parts[f], translate(centre) * rotate_z(roll) * scale(size), tint(c));
  }
  // A tube along x at height y.
  void rod_x(Finish f, float x0, float x1, float radius, float y, Srgb c, int segments = 12) {
    add_rod(parts[f], {x0, y, 0.0F}, {x1, y, 0.0F}, radius, segments, tint(c));
  }
  void rod(Finish f, glm::vec3 a, glm::vec3 b, float radius, Srgb c) {
    add_rod(parts[f], a, b, radius, 8, tint(c));
  }
  // A handle centred on the hand point, leaning back toward +X at the bottom.
  void handle(glm::vec2 at, float length, float slant = 0.22F) {
    tilted_box(Rubber, {at.x, at.y, 0.0F}, {0.085F, length, 0.07F}, slant, BLACK);
  }
  // A solid of revolution about -X (profile y runs from the origin toward -X).
  void lathe_x(Finish f, float x, std::span<const ProfilePoint> profile, Srgb c,
               int segments = 16) {
    add_lathe(parts[f], translate({x, 0.0F, 0.0F}) * rotate_z(HALF_PI), profile, segments, tint(c));
  }
};

void muzzle(Kit& k, float x, float radius) {
  k.rod_x(Metal, x + 0.08F, x, radius * 1.35F, 0.0F, MID);
}

void spitfire(Kit& k) {
  k.box(Polymer, {0.12F, 0.0F, 0.0F}, {0.62F, 0.2F, 0.12F}, DARK);
  k.box(Polymer, {-0.4F, -0.01F, 0.0F}, {0.5F, 0.14F, 0.1F}, MID);
  k.rod_x(Metal, -0.15F, -0.92F, 0.03F, 0.0F, LIGHT);
  muzzle(k, -1.0F, 0.03F);
  k.box(Polymer, {0.62F, -0.03F, 0.0F}, {0.36F, 0.16F, 0.09F}, DARK);
  k.box(Rubber, {0.8F, -0.04F, 0.0F}, {0.04F, 0.2F, 0.1F}, BLACK);
  k.tilted_box(Polymer, {0.02F, -0.2F, 0.0F}, {0.1F, 0.24F, 0.07F}, -0.18F, MID);
  k.handle({0.25F, -0.22F}, 0.2F);
  k.box(Rubber, {-0.3F, -0.15F, 0.0F}, {0.07F, 0.18F, 0.07F}, BLACK);
  k.rod_x(Polymer, -0.2F, 0.35F, 0.06F, 0.16F, WHITE);
  k.box(Metal, {0.4F, 0.13F, 0.0F}, {0.06F, 0.06F, 0.03F}, MID);
  k.box(Metal, {-0.6F, 0.09F, 0.0F}, {0.04F, 0.05F, 0.02F}, MID);
}

void broadside(Kit& k) {
  k.rod_x(Metal, 0.82F, -0.62F, 0.032F, 0.0F, LIGHT);
  k.rod(Rubber, {0.72F, 0.0F, 0.0F}, {0.74F, -0.28F, 0.0F}, 0.045F, BLACK);
  k.box(Rubber, {0.72F, -0.18F, 0.0F}, {0.085F, 0.12F, 0.075F}, BLACK);
  k.rod_x(Rubber, 0.12F, -0.02F, 0.045F, 0.0F, BLACK);
  k.rod_x(Polymer, 0.55F, 0.3F, 0.075F, 0.07F, WHITE);
  // Forked frame from the shaft to the roller axle.
  k.rod(Metal, {-0.62F, 0.0F, 0.0F}, {-0.76F, 0.0F, 0.47F}, 0.025F, MID);
  k.rod(Metal, {-0.62F, 0.0F, 0.0F}, {-0.76F, 0.0F, -0.47F}, 0.025F, MID);
  const glm::mat4 axle = translate({-0.76F, 0.0F, 0.0F}) * rotate_x(HALF_PI);
  add_cylinder(k.parts[Polymer], axle, 0.17F, 0.17F, -0.44F, 0.44F, 18, tint(LIGHT));
  add_cylinder(k.parts[Metal], axle, 0.05F, 0.05F, -0.49F, 0.49F, 8, tint(MID));
  for (const float z : {-0.45F, 0.45F}) {
    add_cylinder(k.parts[Polymer], translate({-0.76F, 0.0F, z}) * rotate_x(HALF_PI), 0.185F, 0.185F,
                 -0.015F, 0.015F, 18, tint(DARK));
  }
}

// A long charger: a thin barrel, a scope and a full stock, about 1.4 m at its drawn size.
void longshot(Kit& k) {
  k.box(Polymer, {0.26F, 0.0F, 0.0F}, {0.56F, 0.16F, 0.11F}, DARK);
  k.rod_x(Metal, 0.0F, -1.05F, 0.028F, 0.0F, LIGHT);
  muzzle(k, -1.12F, 0.028F);
  k.box(Polymer, {-0.2F, -0.03F, 0.0F}, {0.6F, 0.1F, 0.09F}, MID);
  k.box(Rubber, {0.05F, -0.05F, 0.0F}, {0.16F, 0.07F, 0.095F}, BLACK);
  k.handle({0.48F, -0.12F}, 0.2F);
  k.box(Polymer, {0.7F, -0.06F, 0.0F}, {0.3F, 0.18F, 0.08F}, DARK);
  k.box(Rubber, {0.87F, -0.07F, 0.0F}, {0.04F, 0.22F, 0.09F}, BLACK);
  k.rod_x(Metal, 0.42F, -0.05F, 0.045F, 0.14F, BLACK);
  k.rod_x(Metal, -0.05F, -0.13F, 0.06F, 0.14F, BLACK);
  k.rod_x(Metal, 0.49F, 0.42F, 0.055F, 0.14F, BLACK);
  k.box(Metal, {0.2F, 0.09F, 0.0F}, {0.05F, 0.06F, 0.04F}, MID);
  k.rod_x(Polymer, 0.4F, 0.2F, 0.05F, -0.13F, WHITE);
}

void smg(Kit& k) {
  k.box(Polymer, {0.06F, 0.0F, 0.0F}, {0.82F, 0.2F, 0.13F}, DARK);
  k.rod_x(Metal, -0.35F, -0.78F, 0.035F, 0.0F, LIGHT);
  muzzle(k, -0.86F, 0.035F);
  k.box(Polymer, {-0.05F, -0.2F, 0.0F}, {0.1F, 0.26F, 0.07F}, MID);
  k.handle({0.2F, -0.25F}, 0.22F);
  k.box(Rubber, {-0.3F, -0.14F, 0.0F}, {0.07F, 0.16F, 0.07F}, BLACK);
  k.box(Metal, {0.6F, -0.02F, 0.0F}, {0.3F, 0.05F, 0.1F}, MID);
  k.box(Rubber, {0.75F, -0.04F, 0.0F}, {0.04F, 0.16F, 0.1F}, BLACK);
  k.rod_x(Polymer, -0.15F, 0.3F, 0.055F, 0.15F, WHITE);
}

void lmg(Kit& k) {
  k.box(Polymer, {0.15F, 0.0F, 0.0F}, {0.8F, 0.26F, 0.18F}, DARK);
  for (int i = 0; i < 3; ++i) {
    const float a = static_cast<float>(i) * 2.0944F;
    const float y = 0.045F * std::cos(a);
    const float z = 0.045F * std::sin(a);
    add_rod(k.parts[Metal], {-0.2F, y, z}, {-1.15F, y, z}, 0.022F, 8, tint(LIGHT));
  }
  k.rod_x(Polymer, -0.2F, -0.62F, 0.095F, 0.0F, MID, 10);
  k.rod_x(Metal, -1.05F, -1.12F, 0.085F, 0.0F, MID, 10);
  add_cylinder(k.parts[Polymer], translate({-0.02F, -0.2F, 0.0F}) * rotate_x(HALF_PI), 0.13F, 0.13F,
               -0.06F, 0.06F, 14, tint(WHITE));
  k.handle({0.3F, -0.25F}, 0.22F);
  k.box(Rubber, {-0.25F, -0.16F, 0.0F}, {0.08F, 0.16F, 0.08F}, BLACK);
  k.box(Polymer, {0.72F, -0.04F, 0.0F}, {0.36F, 0.2F, 0.1F}, DARK);
  k.rod(Metal, {0.0F, 0.13F, 0.0F}, {0.05F, 0.22F, 0.0F}, 0.02F, MID);
  k.rod(Metal, {0.3F, 0.13F, 0.0F}, {0.25F, 0.22F, 0.0F}, 0.02F, MID);
  k.rod_x(Metal, 0.06F, 0.24F, 0.02F, 0.22F, MID);
}

void shotgun(Kit& k) {
  k.box(Polymer, {0.3F, 0.0F, 0.0F}, {0.4F, 0.18F, 0.12F}, DARK);
  k.rod_x(Metal, 0.1F, -0.95F, 0.045F, 0.02F, LIGHT);
  k.rod_x(Metal, 0.1F, -0.85F, 0.035F, -0.07F, MID);
  k.box(Rubber, {-0.25F, -0.08F, 0.0F}, {0.3F, 0.1F, 0.11F}, BLACK);
  k.handle({0.35F, -0.2F}, 0.18F);
  k.tilted_box(Polymer, {0.68F, -0.08F, 0.0F}, {0.4F, 0.16F, 0.09F}, 0.12F, MID);
  k.box(Rubber, {0.88F, -0.11F, 0.0F}, {0.04F, 0.2F, 0.1F}, BLACK);
  k.box(Metal, {-0.9F, 0.08F, 0.0F}, {0.03F, 0.04F, 0.02F}, WHITE);
}

void launcher(Kit& k) {
  const ProfilePoint tube[] = {{0.0F, -0.6F}, {0.13F, -0.6F}, {0.13F, 0.6F},
                               {0.17F, 0.9F}, {0.15F, 0.9F},  {0.0F, 0.75F}};
  k.lathe_x(Polymer, 0.0F, tube, MID);
  k.rod_x(Polymer, 0.3F, -0.1F, 0.14F, 0.0F, DARK, 16);
  k.rod_x(Metal, -0.55F, -0.65F, 0.145F, 0.0F, WHITE, 16);
  k.handle({0.1F, -0.29F}, 0.22F);
  k.box(Rubber, {-0.4F, -0.22F, 0.0F}, {0.08F, 0.2F, 0.075F}, BLACK);
  k.box(Metal, {-0.2F, 0.17F, 0.0F}, {0.2F, 0.06F, 0.05F}, DARK);
  k.rod_x(Metal, 0.45F, 0.6F, 0.15F, 0.0F, BLACK, 16);
}

void bucket(Kit& k) {
  const ProfilePoint shell[] = {{0.0F, 0.05F},  {0.2F, 0.05F},   {0.29F, 0.75F},
                                {0.27F, 0.75F}, {0.185F, 0.09F}, {0.0F, 0.09F}};
  k.lathe_x(Polymer, 0.0F, shell, LIGHT, 18);
  add_torus(k.parts[Metal], translate({-0.75F, 0.0F, 0.0F}) * rotate_z(HALF_PI), 0.28F, 0.018F, 18,
            6, tint(MID));
  k.rod_x(Metal, -0.05F, 0.68F, 0.03F, 0.0F, MID);
  k.box(Rubber, {0.6F, 0.0F, 0.0F}, {0.16F, 0.075F, 0.075F}, BLACK);
  k.box(Rubber, {0.2F, 0.0F, 0.0F}, {0.14F, 0.07F, 0.07F}, BLACK);
  add_torus(k.parts[Polymer], translate({-0.35F, 0.0F, 0.0F}) * rotate_z(HALF_PI), 0.25F, 0.015F,
            18, 6, tint(DARK));
}

void brush(Kit& k) {
  k.rod_x(Polymer, 0.75F, -0.5F, 0.032F, 0.0F, LIGHT);
  k.box(Rubber, {0.55F, 0.0F, 0.0F}, {0.2F, 0.075F, 0.075F}, BLACK);
  k.box(Rubber, {0.05F, 0.0F, 0.0F}, {0.14F, 0.07F, 0.07F}, BLACK);
  k.box(Metal, {-0.58F, 0.0F, 0.0F}, {0.16F, 0.1F, 0.28F}, MID);
  k.tilted_box(Polymer, {-0.84F, 0.0F, 0.0F}, {0.38F, 0.09F, 0.34F}, 0.0F, WHITE);
  k.box(Polymer, {-1.04F, 0.0F, 0.0F}, {0.04F, 0.06F, 0.3F}, DARK);
}

void bow(Kit& k) {
  k.box(Rubber, {0.0F, 0.0F, 0.0F}, {0.09F, 0.22F, 0.07F}, BLACK);
  k.box(Polymer, {-0.02F, 0.17F, 0.0F}, {0.08F, 0.14F, 0.06F}, DARK);
  k.box(Polymer, {-0.02F, -0.17F, 0.0F}, {0.08F, 0.14F, 0.06F}, DARK);
  for (const float s : {1.0F, -1.0F}) {
    const glm::vec3 a(-0.02F, 0.24F * s, 0.0F);
    const glm::vec3 b(0.06F, 0.5F * s, 0.0F);
    const glm::vec3 c(0.22F, 0.7F * s, 0.0F);
    k.rod(Polymer, a, b, 0.028F, MID);
    k.rod(Polymer, b, c, 0.022F, MID);
    k.rod(Metal, {0.25F, 0.7F * s, 0.0F}, {0.25F, 0.0F, 0.0F}, 0.006F, WHITE);
  }
  k.rod_x(Polymer, 0.27F, -0.62F, 0.012F, 0.0F, WHITE);
  const ProfilePoint head[] = {{0.0F, 0.62F}, {0.035F, 0.62F}, {0.0F, 0.75F}};
  k.lathe_x(Metal, 0.0F, head, LIGHT, 8);
  k.box(Polymer, {0.23F, 0.0F, 0.0F}, {0.06F, 0.005F, 0.05F}, WHITE);
}

void brella(Kit& k) {
  k.rod_x(Metal, 0.42F, -0.72F, 0.028F, 0.0F, LIGHT);
  // Two skins facing opposite ways, so the canopy shows from both sides without
  // relying on double-sided drawing.
  const ProfilePoint outside[] = {{0.0F, 0.42F}, {0.3F, 0.5F}, {0.52F, 0.62F}, {0.6F, 0.7F}};
  const ProfilePoint inside[] = {{0.6F, 0.69F}, {0.52F, 0.61F}, {0.3F, 0.49F}, {0.0F, 0.41F}};
  k.lathe_x(Canopy, 0.0F, outside, WHITE, 16);
  k.lathe_x(Canopy, 0.0F, inside, LIGHT, 16);
  for (int i = 0; i < 8; ++i) {
    const float a = static_cast<float>(i) * 0.7854F;
    const glm::vec3 rim(-0.7F, 0.6F * std::cos(a), 0.6F * std::sin(a));
    k.rod(Metal, {-0.42F, 0.0F, 0.0F}, rim * glm::vec3(1.0F, 1.01F, 1.01F), 0.01F, MID);
  }
  k.rod(Rubber, {0.35F, 0.0F, 0.0F}, {0.35F, -0.38F, 0.0F}, 0.03F, BLACK);
  k.handle({0.35F, -0.3F}, 0.16F, 0.05F);
  k.box(Polymer, {-0.05F, -0.12F, 0.0F}, {0.14F, 0.24F, 0.08F}, DARK);
  k.box(Rubber, {-0.05F, -0.2F, 0.0F}, {0.08F, 0.12F, 0.085F}, BLACK);
}

void blade(Kit& k) {
  k.rod_x(Rubber, 0.95F, 0.32F, 0.035F, 0.0F, BLACK);
  add_sphere(k.parts[Metal], translate({0.98F, 0.0F, 0.0F}) * scale(glm::vec3(0.05F)), 6, 10,
             tint(MID));
  k.box(Metal, {0.3F, 0.0F, 0.0F}, {0.05F, 0.36F, 0.08F}, MID);
  const glm::vec2 edge[] = {{0.0F, 0.1F}, {-0.018F, 0.0F}, {0.0F, -0.1F}, {0.018F, 0.0F}};
  add_extrusion(k.parts[Metal], glm::mat4(1.0F), edge, -1.05F, 0.28F, tint(LIGHT));
  const glm::vec2 tip[] = {{0.0F, 0.1F}, {-0.018F, 0.0F}, {0.0F, -0.02F}, {0.018F, 0.0F}};
  add_extrusion(k.parts[Metal], glm::mat4(1.0F), tip, -1.2F, -1.05F, tint(LIGHT));
  k.box(Polymer, {-0.2F, 0.0F, 0.0F}, {0.8F, 0.03F, 0.04F}, DARK);
}

void pistol(Kit& k) {
  k.box(Polymer, {-0.12F, 0.03F, 0.0F}, {1.14F, 0.22F, 0.16F}, DARK);
  k.box(Metal, {-0.15F, 0.16F, 0.0F}, {1.0F, 0.06F, 0.1F}, MID);
  k.rod_x(Metal, -0.65F, -0.8F, 0.05F, 0.02F, LIGHT);
  k.tilted_box(Rubber, {0.31F, -0.4F, 0.0F}, {0.2F, 0.56F, 0.14F}, 0.22F, BLACK);
  k.box(Polymer, {0.02F, -0.3F, 0.0F}, {0.3F, 0.05F, 0.08F}, MID);
  k.box(Polymer, {-0.12F, -0.2F, 0.0F}, {0.04F, 0.2F, 0.08F}, MID);
  k.box(Metal, {0.05F, -0.15F, 0.0F}, {0.03F, 0.1F, 0.03F}, LIGHT);
  k.box(Polymer, {-0.3F, -0.1F, 0.0F}, {0.5F, 0.06F, 0.14F}, WHITE);
}

using Builder = void (*)(Kit&);
constexpr Builder BUILDERS[] = {spitfire, broadside, longshot, smg,    lmg,   shotgun, launcher,
                                bucket,   brush,     bow,      brella, blade, pistol};
static_assert(std::size(BUILDERS) == models::WEAPON_MODELS.size());

}  // namespace

std::vector<std::uint8_t> build_weapon(std::size_t index) {
  CHECK(index < models::WEAPON_MODELS.size(), "a weapon model exists for the index");
  Kit kit;
  BUILDERS[index](kit);
  std::vector<Material> materials = {
      {.name = "Polymer", .roughness = 0.5F},
      {.name = "Metal", .metallic = 0.85F, .roughness = 0.32F},
      {.name = "Rubber", .roughness = 0.9F},
      {.name = "Canopy", .roughness = 0.6F, .double_sided = true},
  };
  std::vector<Primitive> primitives;
  for (int f = 0; f < FINISH_COUNT; ++f) {
    primitives.push_back({std::move(kit.parts[static_cast<std::size_t>(f)]), f});
  }
  const std::string name(models::WEAPON_MODELS[index].name);
  return encode_glb(static_model(name, std::move(materials), std::move(primitives)));
}

}  // namespace quillmere::assetgen
