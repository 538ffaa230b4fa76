// The objective visuals' systems: built from the mode state on entering a match, the cores' as
// they settle, animated every frame from it.
#include <algorithm>

#include "eng/app/state.hpp"
#include "eng/render/shadow.hpp"
#include "eng/transform/visibility.hpp"
#include "modes/zone_status.hpp"
#include "render/objective_visuals.hpp"
#include "render/view_blockers.hpp"
#include "shared/app_state.hpp"
#include "sim/local_champion.hpp"

namespace quillmere::render {

// Builds the zone and core visuals and keeps them in step with the mode state, which is only read
// here. A zone visual is a parent holding the zone's index, with its parts as children; a core
// visual is a single entity holding the core's id. Those two keys are how the later systems find
// the state behind a visual. The objectives must be spawned first, since this creates the core
// mesh resource that the core visuals use. The inside view is decided after the camera has moved
// and touches only pose and visibility, while the animation writes the part materials.
void spawn_objective_visuals(eng::Commands commands, eng::Res<modes::ModeState> state,
                             eng::ResMut<eng::Assets<eng::Mesh>> meshes,
                             eng::ResMut<eng::Assets<eng::StandardMaterial>> materials) {
  // All zones share these three meshes. The materials are made per part instead, because each
  // zone's colour and opacity are written into them separately.
  const std::array<eng::Handle<eng::Mesh>, ZONE_PARTS.size()> part_meshes{
      meshes->add(zone_ring_mesh()), meshes->add(zone_disc_mesh()),
      meshes->add(zone_column_mesh())};
  const std::vector<modes::Zone>& zones = state->zones;
  for (std::size_t i = 0; i < zones.size(); ++i) {
    // The index stored here must stay valid for the zone's place in the list, as it is the only
    // link back to the zone.
    const eng::Entity parent =
        commands.spawn(ZoneVisual{i}, eng::Transform::from_translation(zones[i].position),
                       eng::Visibility::Inherited, eng::StateScoped<AppState>{AppState::Match});
    // Children are spawned in the order of ZONE_PARTS, and show_zone_edges_from_inside tells the
    // disc and column by their place among them. A child put in before these would shift that
    // choice.
    for (std::size_t part = 0; part < ZONE_PARTS.size(); ++part) {
      const ZonePartLayout& layout = ZONE_PARTS[part];
      commands.spawn_child(parent, ZonePart{layout.alpha}, eng::Mesh3d{part_meshes[part]},
                           eng::MeshMaterial3d{materials->add(zone_part_material(layout.alpha))},
                           eng::Transform::from_translation(layout.offset),
                           eng::Visibility::Inherited, eng::NotShadowCaster{},
                           SightBlocker{std::nullopt, SightKind::Zone, SEE_THROUGH_OPACITY},
                           eng::SeeThrough{});
    }
  }
  commands.insert_resource(CoreMesh{meshes->add(core_mesh())});
}

void spawn_core_visuals(eng::Commands commands, eng::Res<CoreMesh> mesh,
                        eng::Res<modes::ModeState> state, eng::Query<const TagVisual&> visuals) {
  for (const modes::Core& core : state->cores) {
    if (!core.spawned) continue;
    bool shown = false;
    // The existing visuals are the only record of which cores have been handled, so repeated runs
    // add nothing for a core whose id is already on show.
    for (auto [entity, visual] : visuals) shown = shown || visual.id == core.id;
    if (shown) continue;
    // The core looks give it its team's material.
    commands.spawn(
        TagVisual{core.id}, eng::Mesh3d{mesh->mesh},
        eng::Transform::from_translation(core.position + glm::vec3(0.0f, CORE_LIFT, 0.0f)),
        eng::NotShadowCaster{}, eng::StateScoped<AppState>{AppState::Match});
  }
}

void animate_objectives(
    eng::Commands commands, eng::Res<eng::Time> time, eng::Res<modes::ModeState> state,
    eng::Query<const ZoneVisual&, eng::Transform&, eng::Option<const eng::Children&>> zones,
    eng::Query<const ZonePart&, const eng::MeshMaterial3d&> parts,
    eng::Query<const TagVisual&, eng::Transform&> cores,
    eng::ResMut<eng::Assets<eng::StandardMaterial>> materials) {
  const double t = time->elapsed_secs();
  // One pulse serves all zones, so contested zones brighten and dim together.
  const float pulse = contested_pulse(t);
  for (auto [entity, visual, transform, children] : zones) {
    // A visual whose index lies past the end of the list is left as it is.
    if (visual.index >= state->zones.size()) continue;
    const modes::Zone& zone = state->zones[visual.index];
    transform.translation = zone.position;
    // The children are optional in the query, so a visual without them still follows its zone.
    if (children == nullptr) continue;
    const float factor = zone_opacity_factor(zone, pulse);
    const glm::vec3 colour = zone_colour(zone.progress);
    for (const eng::Entity child : children->entities) {
      const auto part = parts.get(child);
      if (!part) continue;
      const auto& [part_entity, zone_part, material3d] = *part;
      if (eng::StandardMaterial* material = materials->get_mut(material3d.material)) {
        // The opacity starts from the part's stored base each time, not from the material's
        // current value, so the pulse cannot build up. At its lowest the ring has 0.95 * 0.3, or
        // 0.285.
        material->base_color = glm::vec4(colour, zone_part.alpha * factor);
      }
    }
  }
  for (auto [entity, visual, transform] : cores) {
    const auto core = std::find_if(state->cores.begin(), state->cores.end(),
                                   [&](const modes::Core& c) { return c.id == visual.id; });
    // A core gone from the state has no position left to follow, so its visual goes with it.
    if (core == state->cores.end()) {
      commands.despawn(entity);
      continue;
    }
    const eng::Transform pose = core_pose(*core, t);
    // Translation and rotation are written one by one, which leaves the visual's scale alone.
    transform.translation = pose.translation;
    transform.rotation = pose.rotation;
  }
}

void show_zone_edges_from_inside(eng::Res<modes::ModeState> state,
                                 eng::Query<const sim::Champion&> champions,
                                 eng::Query<const eng::Transform&, eng::With<MainCamera>> cameras,
                                 eng::Query<const ZoneVisual&, const eng::Children&> zones,
                                 eng::Query<const ZonePart&, eng::Mut<eng::Transform>,
                                            eng::Mut<eng::Visibility>, eng::Without<MainCamera>>
                                     parts) {
  const auto camera = cameras.single();
  const sim::Champion* local = sim::local_champion(champions);
  // A knocked out champion does not open up the zone it lies in; the camera test still can.
  const bool standing = local != nullptr && !local->knocked_out;
  for (auto [entity, visual, children] : zones) {
    if (visual.index >= state->zones.size()) continue;
    const modes::Zone& zone = state->zones[visual.index];
    // Either test is enough. Without a camera or a standing local champion, that test simply
    // counts as false.
    const bool inside =
        (camera && eye_inside_zone(std::get<1>(*camera).translation, zone.position)) ||
        (standing && modes::in_zone(zone, local->position));
    for (std::size_t i = 0; i < children.entities.size(); ++i) {
      const auto part = parts.get(children.entities[i]);
      if (!part) continue;
      const auto& [part_entity, zone_part, transform, visibility] = *part;
      // Inherited, not a forced visible state, lets the disc still follow its parent's visibility.
      if (i == DISC_PART)
        visibility.set_if_changed(inside ? eng::Visibility::Hidden : eng::Visibility::Inherited);
      const eng::Transform pose = zone_column_pose(inside);
      // The pose is compared through read() first and written only when it differs, so an
      // unchanged column is not written every frame. Rotation needs no comparison, as both poses
      // have the same one.
      if (i == COLUMN_PART && (transform.read().translation != pose.translation ||
                               transform.read().scale != pose.scale))
        *transform = pose;
    }
  }
}

}  // namespace quillmere::render
