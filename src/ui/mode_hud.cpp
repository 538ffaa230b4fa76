// The mode HUD's nodes and their per-frame refresh.
#include "ui/mode_hud.hpp"

#include <fmt/format.h>

#include "eng/app/state.hpp"
#include "modes/zone_status.hpp"
#include "shared/app_state.hpp"
#include "shared/game_mode.hpp"
#include "shared/team_colours.hpp"
#include "ui/palette.hpp"
#include "ui/screen_pieces.hpp"

namespace quillmere::ui {
namespace {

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

eng::Style marker_style() {
  eng::Style style;
  style.position_type = eng::PositionType::Absolute;
  style.width = eng::px(MARKER_SIZE);
  style.height = eng::px(MARKER_SIZE);
  return centred(style);
}

const modes::Zone* zone_at(const modes::ModeState& state, std::uint64_t index) {
  return index < state.zones.size() ? &state.zones[index] : nullptr;
}

void write_background(eng::Query<eng::BackgroundColor&>& backgrounds, eng::Entity entity,
                      const eng::BackgroundColor& shown, eng::Color colour) {
  if (shown.color == colour) return;
  if (auto item = backgrounds.get(entity)) std::get<1>(*item).color = colour;
}

}  // namespace

std::string mode_score_text(const modes::ModeState& state) {
  const std::string_view name = modes::mode_info(state.mode).display_name;
  if (state.target == 0) return std::string(name);
  return fmt::format("{}   {}  -  {}   First to {}", name, modes::whole_score(state.scores[0]),
                     modes::whole_score(state.scores[1]), state.target);
}

eng::Color zone_owner_colour(std::optional<std::uint8_t> owner, float owned_alpha) {
  if (!owner) return UNOWNED;
  const glm::vec4 team = render::team_srgb(*owner);
  return eng::Color::srgb(team.r, team.g, team.b, owned_alpha);
}

std::optional<glm::vec2> zone_marker_position(const eng::Projection& projection,
                                              const eng::GlobalTransform& camera,
                                              glm::vec2 viewport, const modes::Zone& zone,
                                              float ui_scale) {
  const glm::vec3 anchor = zone.position + glm::vec3(0.0f, MARKER_LIFT, 0.0f);
  const std::optional<glm::vec2> seen =
      eng::world_to_viewport(projection, camera, viewport, anchor);
  if (!seen) return std::nullopt;
  return *seen / ui_scale - glm::vec2(MARKER_SIZE * 0.5f);
}

void spawn_mode_hud(eng::Commands commands, eng::Res<modes::ModeState> state) {
  eng::Style root_style;
  root_style.position_type = eng::PositionType::Absolute;
  root_style.top = eng::px(HUD_TOP);
  root_style.width = eng::percent(100.0f);
  root_style.flex_direction = eng::FlexDirection::Column;
  root_style.align_items = eng::AlignItems::Center;
  const eng::Entity root = commands.spawn(root_style, eng::StateScoped<AppState>{AppState::Match});
  const eng::Entity score = text_node(
      commands, root, std::string(modes::mode_info(state->mode).display_name), 17.0f, TEXT_BRIGHT);
  commands.entity(score).insert(HudScore{}, SCORE_SHADOW);

  eng::Style row;
  row.margin.top = eng::px(3.0f);
  const eng::Entity pills = commands.spawn_child(root, row);
  for (std::uint64_t i = 0; i < state->zones.size(); ++i) {
    const std::string name(state->zones[i].name);
    const eng::Entity pill =
        commands.spawn_child(pills, HudZonePill{i}, pill_style(),
                             eng::BorderRadius::all(eng::px(4.0f)), eng::BackgroundColor{UNOWNED});
    text_node(commands, pill, name, 15.0f, TEXT_BRIGHT);
  }
  for (std::uint64_t i = 0; i < state->zones.size(); ++i) {
    const eng::Entity marker = commands.spawn(
        HudZoneMarker{i}, marker_style(), eng::BorderRadius::all(eng::px(MARKER_SIZE * 0.5f)),
        eng::BackgroundColor{UNOWNED}, eng::Visibility::Hidden,
        eng::StateScoped<AppState>{AppState::Match});
    text_node(commands, marker, std::string(state->zones[i].name), 14.0f, TEXT_BRIGHT);
  }
}

void update_mode_score(eng::Res<modes::ModeState> state, eng::Res<eng::UiScale> scale,
                       eng::Res<eng::UiSurface> surface,
                       eng::Query<const eng::Projection&, const eng::GlobalTransform&,
                                  eng::With<eng::Camera3d>, eng::With<render::MainCamera>>
                           cameras,
                       eng::Query<const eng::Text&, eng::With<HudScore>> score_lines,
                       eng::Query<eng::Text&> texts,
                       eng::Query<const HudZonePill&, const eng::BackgroundColor&> pills,
                       eng::Query<const HudZoneMarker&, const eng::BackgroundColor&,
                                  const eng::Style&, const eng::Visibility&>
                           markers,
                       eng::Query<eng::BackgroundColor&> backgrounds,
                       eng::Query<eng::Style&> styles, eng::Query<eng::Visibility&> visibilities) {
  const auto camera = cameras.single();
  if (!camera) return;
  const auto& [camera_entity, projection, camera_transform] = *camera;

  const std::string text = mode_score_text(*state);
  for (auto [entity, shown] : score_lines) write_text(texts, entity, shown, text);

  const glm::vec2 viewport = surface->physical_size / surface->scale_factor;
  for (auto [entity, marker, background, style, visibility] : markers) {
    const modes::Zone* zone = zone_at(*state, marker.index);
    if (zone == nullptr) continue;
    write_background(backgrounds, entity, background,
                     zone_owner_colour(zone->owner, MARKER_OWNED_ALPHA));
    const std::optional<glm::vec2> place =
        zone_marker_position(projection, camera_transform, viewport, *zone, scale->value);
    const eng::Visibility wanted = place ? eng::Visibility::Inherited : eng::Visibility::Hidden;
    if (visibility != wanted) {
      if (auto item = visibilities.get(entity)) std::get<1>(*item) = wanted;
    }
    if (!place) continue;
    if (style.left != eng::px(place->x) || style.top != eng::px(place->y)) {
      if (auto item = styles.get(entity)) {
        std::get<1>(*item).left = eng::px(place->x);
        std::get<1>(*item).top = eng::px(place->y);
      }
    }
  }
  for (auto [entity, pill, background] : pills) {
    const modes::Zone* zone = zone_at(*state, pill.index);
    if (zone == nullptr) continue;
    write_background(backgrounds, entity, background,
                     zone_owner_colour(zone->owner, PILL_OWNED_ALPHA));
  }
}

}  // namespace quillmere::ui
