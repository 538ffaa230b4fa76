// The mode HUD's nodes and their per-frame refresh.
#include "ui/mode_hud.hpp"

#include <fmt/format.h>

#include "eng/app/state.hpp"
#include "modes/zone_status.hpp"
#include "shared/app_state.hpp"
#include "shared/game_mode.hpp"
#include "shared/team_colours.hpp"
#include "ui/edge_pin.hpp"
#include "ui/palette.hpp"
#include "ui/screen_pieces.hpp"

namespace quillmere::ui {
namespace {

// Pills and markers are spawned in this same colour, so the first refresh has nothing to write for
// a zone nobody owns.
constexpr eng::Color UNOWNED = eng::Color::srgb(0.0f, 0.0f, 0.0f, 0.55f);
constexpr eng::TextShadow SCORE_SHADOW{eng::Color::srgb(0.0f, 0.0f, 0.0f, 0.7f), {1.5f, 1.5f}};

eng::Style pill_style() {
  eng::Style style;
  style.width = eng::px(30.0f);
  style.height = eng::px(22.0f);
  style.margin.left = eng::px(3.0f);
  style.margin.right = eng::px(3.0f);
  return centred(style);
}

// Positioned absolutely because place_zone_markers sets left and top itself. The size must match
// the half-size offset in zone_marker_position, or markers would sit off their anchor.
eng::Style marker_style() {
  eng::Style style;
  style.position_type = eng::PositionType::Absolute;
  style.width = eng::px(MARKER_SIZE);
  style.height = eng::px(MARKER_SIZE);
  return centred(style);
}

// Null when the index is past the end, which lets callers skip a node whose zone is gone. The
// pointer goes into the zone list, so use it before that list changes.
const modes::Zone* zone_at(const modes::ModeState& state, std::uint64_t index) {
  return index < state.zones.size() ? &state.zones[index] : nullptr;
}

// With one main camera: each node of kind M over a zone in the zone owner's colour, written
// only when it differs.
template <class M>
void colour_zone_nodes(const modes::ModeState& state, const MainCameraView& cameras,
                       const eng::Query<const M&, eng::Mut<eng::BackgroundColor>>& nodes,
                       float owned_alpha) {
  // Without exactly one main camera the nodes keep the colours they last had.
  if (!cameras.single()) return;
  for (auto [entity, node, background] : nodes) {
    const modes::Zone* zone = zone_at(state, node.index);
    if (zone == nullptr) continue;
    const eng::Color colour = zone_owner_colour(zone->owner, owned_alpha);
    // Compared through read() first, since writing marks the component changed.
    if (!(background.read().color == colour)) background->color = colour;
  }
}

}  // namespace

std::string mode_score_text(const modes::ModeState& state) {
  const std::string_view name = modes::mode_info(state.mode).display_name;
  // A target of 0 means there is no score to race for, so the line is the name alone. Otherwise
  // whole scores of 12 and 9 with a target of 50 read "12  -  9   First to 50" after the name.
  if (state.target == 0) return std::string(name);
  return fmt::format("{}   {}  -  {}   First to {}", name, modes::whole_score(state.scores[0]),
                     modes::whole_score(state.scores[1]), state.target);
}

eng::Color zone_owner_colour(std::optional<std::uint8_t> owner, float owned_alpha) {
  // An unowned zone ignores `owned_alpha` and keeps its own fixed opacity. An owned one takes only
  // red, green and blue from the team, with the caller's alpha.
  if (!owner) return UNOWNED;
  const glm::vec4 team = render::team_srgb(*owner);
  return eng::Color::srgb(team.r, team.g, team.b, owned_alpha);
}

std::optional<glm::vec2> zone_marker_position(const eng::Projection& projection,
                                              const eng::GlobalTransform& camera,
                                              glm::vec2 viewport, const modes::Zone& zone,
                                              float ui_scale) {
  // The marker aims at a point raised above the zone's position, not at the position itself.
  const glm::vec3 anchor = zone.position + glm::vec3(0.0f, MARKER_LIFT, 0.0f);
  const std::optional<glm::vec2> seen =
      eng::world_to_viewport(projection, camera, viewport, anchor);
  if (!seen) return std::nullopt;
  // UI lengths are multiplied by the UI scale when drawn, so the position is divided by it first:
  // x 400 at scale 2 becomes 200. Half the marker's size then turns the centre into the top left
  // corner that the style needs.
  return *seen / ui_scale - glm::vec2(MARKER_SIZE * 0.5f);
}

// Creates one pill and one marker for each zone present now, so the mode's zones must already be
// filled in; zones added later get no nodes.
void spawn_mode_hud(eng::Commands commands, eng::Res<modes::ModeState> state) {
  eng::Style root_style;
  root_style.position_type = eng::PositionType::Absolute;
  root_style.top = eng::px(HUD_TOP);
  // The full width gives the centred alignment the whole screen to work across.
  root_style.width = eng::percent(100.0f);
  root_style.flex_direction = eng::FlexDirection::Column;
  root_style.align_items = eng::AlignItems::Center;
  const eng::Entity root = commands.spawn(root_style, eng::StateScoped<AppState>{AppState::Match});
  // Starts with the name only; show_mode_score adds the scores on its first refresh with a camera.
  const eng::Entity score = text_node(
      commands, root, std::string(modes::mode_info(state->mode).display_name), 17.0f, TEXT_BRIGHT);
  commands.entity(score).insert(HudScore{}, SCORE_SHADOW, MarkerKeepOut{});

  eng::Style row;
  row.margin.top = eng::px(3.0f);
  const eng::Entity pills = commands.spawn_child(root, row, MarkerKeepOut{});
  // The loop index is stored in the pill and is the only link back to its zone, so the order of
  // the zones must not change during the match.
  for (std::uint64_t i = 0; i < state->zones.size(); ++i) {
    const std::string name(state->zones[i].name);
    const eng::Entity pill =
        commands.spawn_child(pills, HudZonePill{i}, pill_style(),
                             eng::BorderRadius::all(eng::px(4.0f)), eng::BackgroundColor{UNOWNED});
    text_node(commands, pill, name, 15.0f, TEXT_BRIGHT);
  }
  // Markers are not children of the root, because each is placed on the screen by itself. That is
  // why each carries its own StateScoped for the match.
  for (std::uint64_t i = 0; i < state->zones.size(); ++i) {
    // Hidden until place_zone_markers has found a position, so no marker shows at an unset place.
    // A radius of half the size makes it round.
    const eng::Entity marker = commands.spawn(
        HudZoneMarker{i}, marker_style(), eng::BorderRadius::all(eng::px(MARKER_SIZE * 0.5f)),
        eng::BackgroundColor{UNOWNED}, eng::Visibility::Hidden,
        eng::StateScoped<AppState>{AppState::Match});
    text_node(commands, marker, std::string(state->zones[i].name), 14.0f, TEXT_BRIGHT);
  }
}

void show_mode_score(eng::Res<modes::ModeState> state, MainCameraView cameras,
                     eng::Query<eng::Mut<eng::Text>, eng::With<HudScore>> score_lines) {
  if (!cameras.single()) return;
  // Built once, then compared with each line's text, so an unchanged score causes no text write.
  const std::string text = mode_score_text(*state);
  for (auto [entity, shown] : score_lines) {
    if (shown.read().value != text) shown->value = text;
  }
}

void colour_zone_markers(eng::Res<modes::ModeState> state, MainCameraView cameras,
                         eng::Query<const HudZoneMarker&, eng::Mut<eng::BackgroundColor>> markers) {
  colour_zone_nodes(*state, cameras, markers, MARKER_OWNED_ALPHA);
}

void place_zone_markers(
    eng::Res<modes::ModeState> state, eng::Res<eng::UiScale> scale,
    eng::Res<eng::UiSurface> surface, MainCameraView cameras,
    eng::Query<const HudZoneMarker&, eng::Mut<eng::Style>, eng::Mut<eng::Visibility>> markers) {
  const auto camera = cameras.single();
  if (!camera) return;
  const auto& [camera_entity, projection, camera_transform] = *camera;
  // Converts physical to logical pixels: 2560 by 1440 at a scale factor of 2 gives 1280 by 720.
  // The UI scale is a separate factor, applied in zone_marker_position.
  const glm::vec2 viewport = surface->physical_size / surface->scale_factor;
  for (auto [entity, marker, style, visibility] : markers) {
    const modes::Zone* zone = zone_at(*state, marker.index);
    if (zone == nullptr) continue;
    const std::optional<glm::vec2> place =
        zone_marker_position(projection, camera_transform, viewport, *zone, scale->value);
    // A zone with no place on screen hides its marker, which keeps its old left and top until the
    // zone comes back into view.
    visibility.set_if_changed(place ? eng::Visibility::Inherited : eng::Visibility::Hidden);
    if (!place) continue;
    const eng::Style& shown = style.read();
    // With camera and zone both still, the position comes out the same and the style is left
    // untouched.
    if (shown.left != eng::px(place->x) || shown.top != eng::px(place->y)) {
      style->left = eng::px(place->x);
      style->top = eng::px(place->y);
    }
  }
}

void colour_zone_pills(eng::Res<modes::ModeState> state, MainCameraView cameras,
                       eng::Query<const HudZonePill&, eng::Mut<eng::BackgroundColor>> pills) {
  // Same rule as the markers; only the opacity of owned zones differs.
  colour_zone_nodes(*state, cameras, pills, PILL_OWNED_ALPHA);
}

}  // namespace quillmere::ui
