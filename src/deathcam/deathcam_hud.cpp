// The deathcam's panel, killer marker and killer line.
#include "deathcam/deathcam_hud.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <glm/geometric.hpp>
#include <utility>

#include "eng/app/state.hpp"
#include "profile/loadout_resolution.hpp"
#include "shared/app_state.hpp"
#include "sim/local_champion.hpp"
#include "ui/edge_pin.hpp"
#include "ui/team_colour.hpp"

namespace quillmere::deathcam {
namespace {

constexpr glm::vec3 LINE_RAISE{0.0f, 1.1f, 0.0f};
constexpr glm::vec3 MARKER_RAISE{0.0f, 2.3f, 0.0f};
constexpr glm::vec2 MARKER_OFFSET{70.0f, 26.0f};
constexpr glm::vec2 MARKER_MARGIN{80.0f, 50.0f};
constexpr eng::Color LINE_COLOUR = eng::Color::srgb(1.0f, 0.2f, 0.15f, 1.0f);
constexpr eng::TextShadow SHADOW{eng::Color::srgb(0.0f, 0.0f, 0.0f, 0.85f), {1.5f, 1.5f}};

struct DeviceWords {
  std::string_view ping;
  std::string_view change;
};

DeviceWords device_words(input::InputDevice device) {
  switch (device) {
    case input::InputDevice::KeyboardMouse:
      return {"[F / Middle Click]", "[C] to change"};
    case input::InputDevice::Gamepad:
      return {"[D-Pad Up]", "[D-Pad Right] to change"};
    case input::InputDevice::Touch:
      break;
  }
  return {"Tap PING", "Change it in Pause"};
}

eng::Entity text_child(eng::Commands& cmd, eng::Entity parent, std::string text, float size,
                       eng::Color colour, eng::Style style = {}) {
  return cmd.spawn_child(parent, style, eng::Text{std::move(text)},
                         eng::TextFont{eng::FontId{}, size}, eng::TextColor{colour});
}

void spawn_panel(eng::Commands& cmd) {
  eng::Style root;
  root.position_type = eng::PositionType::Absolute;
  root.bottom = eng::px(72.0f);
  root.width = eng::percent(100.0f);
  root.justify_content = eng::JustifyContent::Center;
  const eng::Entity top = cmd.spawn(eng::StateScoped<AppState>{AppState::Match}, HudRecap{}, root,
                                    eng::Visibility::Hidden);
  eng::Style box;
  box.width = eng::px(560.0f);
  box.padding = eng::UiRect::axes(eng::px(18.0f), eng::px(12.0f));
  box.flex_direction = eng::FlexDirection::Column;
  box.align_items = eng::AlignItems::Center;
  const eng::Entity panel =
      cmd.spawn_child(top, box, eng::BorderRadius::all(eng::px(10.0f)),
                      eng::BackgroundColor{eng::Color::srgb(0.03f, 0.04f, 0.07f, 0.78f)});
  text_child(cmd, panel, "TAKEN DOWN BY", 14.0f, eng::Color::srgb(0.65f, 0.68f, 0.75f, 1.0f));
  cmd.entity(text_child(cmd, panel, "", 24.0f, eng::WHITE)).insert(HudRecapHeadline{});
  eng::Style track;
  track.width = eng::px(300.0f);
  track.height = eng::px(8.0f);
  track.margin.top = eng::px(6.0f);
  track.margin.bottom = eng::px(6.0f);
  track.overflow = eng::Overflow::Clip;
  const eng::Entity bar =
      cmd.spawn_child(panel, track, eng::BorderRadius::all(eng::px(4.0f)),
                      eng::BackgroundColor{eng::Color::srgb(0.0f, 0.0f, 0.0f, 0.6f)});
  eng::Style fill;
  fill.width = eng::percent(100.0f);
  fill.height = eng::percent(100.0f);
  cmd.spawn_child(bar, HudRecapHealth{}, fill, eng::BackgroundColor{eng::WHITE});
  cmd.entity(text_child(cmd, panel, "", 16.0f, eng::Color::srgb(0.95f, 0.96f, 0.98f, 1.0f)))
      .insert(HudRecapDetail{}, eng::TextLayout{eng::Justify::Center});
  eng::Style hint;
  hint.margin.top = eng::px(5.0f);
  cmd.entity(text_child(cmd, panel, "", 15.0f, eng::Color::srgb(1.0f, 0.86f, 0.3f, 1.0f), hint))
      .insert(HudRecapHint{});
}

const sim::Champion* champion_in_slot(const eng::Query<const sim::Champion&>& champions,
                                      std::uint8_t slot) {
  for (auto [entity, champion] : champions)
    if (champion.slot == slot) return &champion;
  return nullptr;
}

struct KillerMarker {
  glm::vec2 at{0.0f};
  std::string text;
};

// Where the marker over a killer that is up goes, pinned to the edge when it is out of view;
// none without the main camera.
std::optional<KillerMarker> killer_marker_place(
    const eng::Query<const eng::Projection&, const eng::GlobalTransform&,
                     eng::With<render::MainCamera>>& cameras,
    const eng::Window* window, float ui_scale, const sim::Champion& killer,
    glm::vec3 fall_position) {
  const auto camera = cameras.single();
  if (!camera) return std::nullopt;
  const auto& [entity, projection, transform] = *camera;
  const glm::vec2 at = ui::marker_point(projection, transform, window, ui_scale,
                                        killer.position + MARKER_RAISE, MARKER_MARGIN);
  return KillerMarker{at - MARKER_OFFSET,
                      killer_marker_text(glm::distance(killer.position, fall_position))};
}

void show_headline(
    const eng::Query<const eng::Text&, const eng::TextColor&, eng::With<HudRecapHeadline>>& shown,
    eng::Query<eng::Text&>& texts, eng::Query<eng::TextColor&>& text_colours, std::string text,
    eng::Color colour) {
  if (const auto item = shown.single()) {
    const auto& [entity, current, current_colour] = *item;
    ui::write_text(texts, entity, current, std::move(text));
    ui::write_component(text_colours, entity, current_colour, eng::TextColor{colour});
  }
}

void show_health(const eng::Query<const eng::Style&, const eng::BackgroundColor&,
                                  eng::With<HudRecapHealth>>& shown,
                 eng::Query<eng::Style&>& styles, eng::Query<eng::BackgroundColor&>& backgrounds,
                 float health, eng::Color colour) {
  if (const auto item = shown.single()) {
    const auto& [entity, style, background] = *item;
    eng::Style wanted = style;
    wanted.width = eng::percent(100.0f * std::clamp(health / 100.0f, 0.0f, 1.0f));
    ui::write_component(styles, entity, style, wanted);
    ui::write_component(backgrounds, entity, background, eng::BackgroundColor{colour});
  }
}

}  // namespace

std::string deathcam_hint(input::InputDevice device, std::string_view loadout_name) {
  const DeviceWords words = device_words(device);
  return fmt::format("{} to call them out   |   Next life: {}  {}", words.ping, loadout_name,
                     words.change);
}

std::string killer_marker_text(float distance) { return fmt::format("KILLER\n{:.0f} m", distance); }

float shown_killer_health(const sim::Champion* killer, float stored_health) {
  if (killer == nullptr) return stored_health;
  return killer->knocked_out ? 0.0f : killer->health;
}

void step_recap_clock(DeathRecap& recap, bool knocked_out, float dt) {
  if (knocked_out) {
    recap.time_down += dt;
    return;
  }
  recap.recap.reset();
  recap.has_killer = false;
  recap.time_down = 0.0f;
}

void spawn_deathcam_hud(eng::Commands cmd) {
  spawn_panel(cmd);
  eng::Style marker;
  marker.position_type = eng::PositionType::Absolute;
  marker.width = eng::px(140.0f);
  cmd.spawn(eng::StateScoped<AppState>{AppState::Match}, HudKiller{}, marker, eng::Text{},
            eng::TextFont{eng::FontId{}, 17.0f},
            eng::TextColor{eng::Color::srgb(1.0f, 0.3f, 0.25f, 1.0f)}, SHADOW,
            eng::TextLayout{eng::Justify::Center}, eng::Visibility::Hidden);
}

void update_deathcam_hud(
    eng::Res<eng::Time> time, eng::Query<const sim::Champion&> champions,
    eng::Res<input::InputDevice> device, eng::Res<profile::Profile> profile,
    eng::Option<eng::Res<eng::Window>> window, eng::Res<eng::UiScale> ui_scale,
    eng::Query<const eng::Projection&, const eng::GlobalTransform&, eng::With<render::MainCamera>>
        cameras,
    eng::ResMut<DeathRecap> recap, ui::ShownVisibility<ui::HudCrosshair> crosshair,
    ui::ShownVisibility<HudRecap> panel,
    eng::Query<const eng::Text&, const eng::TextColor&, eng::With<HudRecapHeadline>> headline,
    ui::ShownText<HudRecapDetail> detail, ui::ShownText<HudRecapHint> hint,
    eng::Query<const eng::Style&, const eng::BackgroundColor&, eng::With<HudRecapHealth>> health,
    eng::Query<const eng::Style&, const eng::Visibility&, const eng::Text&, eng::With<HudKiller>>
        killer_marker,
    eng::Query<eng::Text&> texts, eng::Query<eng::TextColor&> text_colours,
    eng::Query<eng::Style&> styles, eng::Query<eng::BackgroundColor&> backgrounds,
    eng::Query<eng::Visibility&> visibilities, eng::Option<eng::ResMut<eng::Gizmos>> gizmos) {
  const sim::Champion* local = sim::local_champion(champions);
  if (local == nullptr) return;
  const bool down = local->knocked_out;
  ui::show_visible(crosshair, visibilities, !down);
  const DeathRecap& r = recap.read();
  // Up with nothing to clear: leave the recap unmarked.
  if (down || r.recap || r.has_killer || r.time_down != 0.0f)
    step_recap_clock(*recap, down, time->delta_secs());
  ui::show_visible(panel, visibilities, down && r.recap.has_value());
  const sim::Champion* killer = r.has_killer ? champion_in_slot(champions, r.killer_slot) : nullptr;

  std::optional<KillerMarker> marker;
  if (r.recap) {
    const eng::Color colour = ui::team_colour(r.killer_team);
    show_headline(headline, texts, text_colours, r.recap->headline, colour);
    ui::show_text(detail, texts, r.recap->detail);
    ui::show_text(hint, texts, deathcam_hint(*device, profile::active_loadout(*profile).name));
    show_health(health, styles, backgrounds, shown_killer_health(killer, r.killer_health), colour);
    if (killer != nullptr && !killer->knocked_out) {
      if (r.time_down < KILLER_LINE_SECONDS && gizmos)
        gizmos->line(r.fall_position + LINE_RAISE, killer->position + LINE_RAISE,
                     LINE_COLOUR.to_linear());
      marker = killer_marker_place(cameras, window ? &*window : nullptr, ui_scale->value, *killer,
                                   r.fall_position);
    }
  }
  if (const auto item = killer_marker.single()) {
    const auto& [entity, style, visibility, text] = *item;
    ui::write_component(visibilities, entity, visibility, ui::shown_or_hidden(marker.has_value()));
    if (!marker) return;
    eng::Style wanted = style;
    wanted.left = eng::px(marker->at.x);
    wanted.top = eng::px(marker->at.y);
    ui::write_component(styles, entity, style, wanted);
    ui::write_text(texts, entity, text, std::move(marker->text));
  }
}

}  // namespace quillmere::deathcam
