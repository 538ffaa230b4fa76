// The deathcam's panel, killer marker and killer line.
#include "deathcam/deathcam_hud.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <glm/geometric.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "arena/arena_queries.hpp"
#include "eng/app/state.hpp"
#include "profile/loadout_resolution.hpp"
#include "shared/app_state.hpp"
#include "sim/hit_boxes.hpp"
#include "sim/local_champion.hpp"
#include "ui/edge_pin.hpp"
#include "ui/hud_common.hpp"
#include "ui/screen_pieces.hpp"
#include "ui/team_colour.hpp"

namespace quillmere::deathcam {
namespace {

// Shows a knocked-out player who took them down: a recap panel, a marker over the killer and a
// line to them. spawn_deathcam_hud creates the nodes hidden and tagged, and the later functions
// find them by tag and write only values that changed. They share the DeathRecap resource, whose
// clock runs while the local champion is down and whose recap is cleared once it is up again.
// Without a local champion they leave the nodes as they are.
constexpr glm::vec3 LINE_RAISE{0.0f, 1.1f, 0.0f};
constexpr glm::vec3 MARKER_RAISE{0.0f, 2.3f, 0.0f};
// From the node's top left corner to the point being marked; 70 is half the marker's width, which
// centres it sideways.
constexpr glm::vec2 MARKER_OFFSET{70.0f, 26.0f};
constexpr glm::vec2 MARKER_MARGIN{80.0f, 50.0f};
// The marker's extent: two lines of text, 140 px wide, from its node's corner and around its
// point.
constexpr glm::vec2 MARKER_SIZE{140.0f, 41.0f};
// Relative to the marked point, this runs from (-70, -26) to (70, 15). It must stay in step with
// the offset and size, because placement at the screen edge works from this box.
constexpr ui::ScreenRect MARKER_BOX{-MARKER_OFFSET, MARKER_SIZE - MARKER_OFFSET};
constexpr eng::Color LINE_COLOUR = eng::Color::srgb(1.0f, 0.2f, 0.15f, 1.0f);
// Wide enough to follow across the arena at 1280 x 720, with a dark edge against bright ground.
constexpr eng::GizmoStroke LINE_STROKE{4.0f, 1.5f};
constexpr eng::TextShadow SHADOW{eng::Color::srgb(0.0f, 0.0f, 0.0f, 0.85f), {1.5f, 1.5f}};

// Both views refer to string literals, so a copy can outlive the call that made it.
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
    // Touch leaves the switch and shares the final return, which also covers a device value that
    // matches no case.
    case input::InputDevice::Touch:
      break;
  }
  return {"Tap PING", "Change it in Pause"};
}

// Returns the new entity so that the caller can insert the tag and fitting that a later update
// looks for.
eng::Entity text_child(eng::Commands& cmd, eng::Entity parent, std::string text, float size,
                       eng::Color colour, eng::Style style = {}) {
  return cmd.spawn_child(parent, style, eng::Text{std::move(text)},
                         eng::TextFont{eng::FontId{}, size}, eng::TextColor{colour});
}

// The tree is a full-width strip, a centred box inside it, then the texts and health bar.
// Visibility is set on the strip alone, and show_recap_panel switches it there.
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
  // The tags go on the 560 px box and not on the strip, whose rectangle would span the whole
  // screen width when cover_marks_under_recap reads it.
  const eng::Entity panel =
      cmd.spawn_child(top, box, eng::BorderRadius::all(eng::px(10.0f)),
                      eng::BackgroundColor{eng::Color::srgb(0.03f, 0.04f, 0.07f, 0.78f)},
                      HudRecapPanel{}, ui::MarkerKeepOut{});
  text_child(cmd, panel, "TAKEN DOWN BY", 14.0f, eng::Color::srgb(0.65f, 0.68f, 0.75f, 1.0f));
  // The recap's texts fit the panel: they shrink, then break between their parts, and the hint
  // cuts a long loadout name.
  cmd.entity(text_child(cmd, panel, "", 24.0f, eng::WHITE))
      .insert(HudRecapHeadline{}, ui::label_fit(24.0f), eng::TextLayout{eng::Justify::Center});
  eng::Style track;
  track.width = eng::px(300.0f);
  track.height = eng::px(8.0f);
  track.margin.top = eng::px(6.0f);
  track.margin.bottom = eng::px(6.0f);
  track.overflow = eng::Overflow::Clip;
  const eng::Entity bar =
      cmd.spawn_child(panel, track, eng::BorderRadius::all(eng::px(4.0f)),
                      eng::BackgroundColor{eng::Color::srgb(0.0f, 0.0f, 0.0f, 0.6f)});
  // The fill's width is a share of the 300 px track, so 45 percent is 135 px. The full width and
  // white set here last until update_recap_health writes the real values.
  eng::Style fill;
  fill.width = eng::percent(100.0f);
  fill.height = eng::percent(100.0f);
  cmd.spawn_child(bar, HudRecapHealth{}, fill, eng::BackgroundColor{eng::WHITE});
  cmd.entity(text_child(cmd, panel, "", 16.0f, eng::Color::srgb(0.95f, 0.96f, 0.98f, 1.0f)))
      .insert(HudRecapDetail{}, ui::label_fit(16.0f), eng::TextLayout{eng::Justify::Center});
  eng::Style hint;
  hint.margin.top = eng::px(5.0f);
  cmd.entity(text_child(cmd, panel, "", 15.0f, eng::Color::srgb(1.0f, 0.86f, 0.3f, 1.0f), hint))
      .insert(HudRecapHint{}, ui::label_fit(15.0f, 2), eng::TextLayout{eng::Justify::Center});
}

// Scans the champions and returns the first with the slot, or null. The pointer refers to the
// queried component, so use it within the same system run and do not store it.
const sim::Champion* champion_in_slot(const eng::Query<const sim::Champion&>& champions,
                                      std::uint8_t slot) {
  for (auto [entity, champion] : champions)
    if (champion.slot == slot) return &champion;
  return nullptr;
}

// Holds the node's top left corner, not the point over the killer's head.
struct KillerMarker {
  glm::vec2 at{0.0f};
  std::string text;
};

// Where the marker over a killer that is up goes, pinned to the edge when it is out of view;
// none without the main camera.
std::optional<KillerMarker> killer_marker_place(
    const eng::Query<const eng::Projection&, const eng::GlobalTransform&,
                     eng::With<render::MainCamera>>& cameras,
    const eng::Window* window, float ui_scale, const sim::Champion& killer, glm::vec3 fall_position,
    std::span<const ui::ScreenRect> panels) {
  const auto camera = cameras.single();
  if (!camera) return std::nullopt;
  const auto& [entity, projection, transform] = *camera;
  const glm::vec2 at =
      ui::marker_point(projection, transform, window, ui_scale, killer.position + MARKER_RAISE,
                       MARKER_MARGIN, MARKER_BOX, panels);
  // The node is positioned by its corner, so the offset comes off: a point at (640, 300) gives a
  // corner at (570, 274). The distance is measured from where the local champion fell, not from
  // the camera.
  return KillerMarker{at - MARKER_OFFSET,
                      killer_marker_text(glm::distance(killer.position, fall_position))};
}

// The local champion, when there is one, and it has a recap to show.
bool recap_on_show(const eng::Query<const sim::Champion&>& champions, const DeathRecap& recap) {
  return recap.recap && sim::local_champion(champions) != nullptr;
}

// The killer while the recap is on show and the killer is up.
const sim::Champion* killer_up(const eng::Query<const sim::Champion&>& champions,
                               const DeathRecap& recap) {
  // The slot is looked up only when has_killer is set, since step_recap_clock clears that flag but
  // leaves the old slot number behind.
  if (!recap.has_killer || !recap_on_show(champions, recap)) return nullptr;
  const sim::Champion* killer = champion_in_slot(champions, recap.killer_slot);
  return killer != nullptr && !killer->knocked_out ? killer : nullptr;
}

}  // namespace

// On a gamepad with a loadout named Alpha this reads "[D-Pad Up] to call them out   |   Next life:
// Alpha  [D-Pad Right] to change".
std::string deathcam_hint(input::InputDevice device, std::string_view loadout_name) {
  const DeviceWords words = device_words(device);
  return fmt::format("{} to call them out   |   Next life: {}  {}", words.ping, loadout_name,
                     words.change);
}

// Reads the bare numbers of left and top, so both must be in pixels, as place_killer_marker writes
// them. A corner at (570, 274) gives a rectangle ending at (710, 315).
ui::ScreenRect killer_marker_rect(const eng::Style& marker) {
  const glm::vec2 corner{marker.left.value, marker.top.value};
  return {corner, corner + MARKER_SIZE};
}

// Rounds to whole metres, so 12.6 shows as 13 m. The line break makes the two lines that
// MARKER_SIZE allows for.
std::string killer_marker_text(float distance) { return fmt::format("KILLER\n{:.0f} m", distance); }

// A null killer means no live champion to read, so the health stored with the recap stands in. A
// knocked-out killer shows 0 whatever its health field holds.
float shown_killer_health(const sim::Champion* killer, float stored_health) {
  if (killer == nullptr) return stored_health;
  return killer->knocked_out ? 0.0f : killer->health;
}

void step_recap_clock(DeathRecap& recap, bool knocked_out, float dt) {
  if (knocked_out) {
    recap.time_down += dt;
    return;
  }
  // Only these three fields are reset. The killer's slot, team and stored health keep their old
  // values, so read them only after checking has_killer or recap.
  recap.recap.reset();
  recap.has_killer = false;
  recap.time_down = 0.0f;
}

void spawn_deathcam_hud(eng::Commands cmd) {
  spawn_panel(cmd);
  eng::Style marker;
  marker.position_type = eng::PositionType::Absolute;
  marker.width = eng::px(140.0f);
  // The text stays empty and the node hidden until place_killer_marker has a place for it.
  cmd.spawn(eng::StateScoped<AppState>{AppState::Match}, HudKiller{}, marker, eng::Text{},
            eng::TextFont{eng::FontId{}, 17.0f},
            eng::TextColor{eng::Color::srgb(1.0f, 0.3f, 0.25f, 1.0f)}, SHADOW,
            eng::TextLayout{eng::Justify::Center}, eng::Visibility::Hidden,
            eng::ZIndex{ui::SCREEN_MARKER_Z});
}

void show_crosshair_while_up(
    eng::Query<const sim::Champion&> champions, eng::Option<eng::Res<minimap::MapView>> map,
    eng::Query<eng::Mut<eng::Visibility>, eng::With<ui::HudCrosshair>> crosshair) {
  const sim::Champion* local = sim::local_champion(champions);
  if (local == nullptr) return;
  // Without a MapView resource this is false, so the crosshair then depends on the knockout alone.
  const bool big_map = map && (map->map_held || map->map_open);
  if (const auto item = crosshair.single())
    std::get<1>(*item).set_if_changed(ui::shown_or_hidden(!local->knocked_out && !big_map));
}

void step_deathcam_clock(eng::Res<eng::Time> time, eng::Query<const sim::Champion&> champions,
                         eng::ResMut<DeathRecap> recap) {
  const sim::Champion* local = sim::local_champion(champions);
  if (local == nullptr) return;
  const bool down = local->knocked_out;
  const DeathRecap& r = recap.read();
  // The test goes through read(), so *recap is reached only while down or while something is left
  // to clear. Once the fields are reset, frames spent alive do not touch the resource.
  if (down || r.recap || r.has_killer || r.time_down != 0.0f)
    step_recap_clock(*recap, down, time->delta_secs());
}

void show_recap_panel(eng::Query<const sim::Champion&> champions, eng::Res<DeathRecap> recap,
                      eng::Query<eng::Mut<eng::Visibility>, eng::With<HudRecap>> panel) {
  const sim::Champion* local = sim::local_champion(champions);
  if (local == nullptr) return;
  if (const auto item = panel.single()) {
    // Testing knocked_out as well hides the panel on respawn even if this runs before
    // step_deathcam_clock has cleared the recap.
    const bool shown = local->knocked_out && recap->recap.has_value();
    std::get<1>(*item).set_if_changed(ui::shown_or_hidden(shown));
  }
}

void update_recap_headline(
    eng::Query<const sim::Champion&> champions, eng::Res<DeathRecap> recap,
    eng::Query<eng::Mut<eng::Text>, eng::Mut<eng::TextColor>, eng::With<HudRecapHeadline>>
        headline) {
  // This guard is also what makes reading recap->recap below valid, because the optional is empty
  // when there is nothing to show.
  if (!recap_on_show(champions, *recap)) return;
  if (const auto item = headline.single()) {
    const auto& [entity, text, colour] = *item;
    text.set_if_changed(eng::Text{recap->recap->headline});
    colour.set_if_changed(eng::TextColor{ui::team_colour(recap->killer_team)});
  }
}

void update_recap_detail(eng::Query<const sim::Champion&> champions, eng::Res<DeathRecap> recap,
                         eng::Query<eng::Mut<eng::Text>, eng::With<HudRecapDetail>> detail) {
  if (!recap_on_show(champions, *recap)) return;
  if (const auto item = detail.single())
    std::get<1>(*item).set_if_changed(eng::Text{recap->recap->detail});
}

void update_recap_hint(eng::Query<const sim::Champion&> champions, eng::Res<DeathRecap> recap,
                       eng::Res<input::InputDevice> device, eng::Res<profile::Profile> profile,
                       eng::Query<eng::Mut<eng::Text>, eng::With<HudRecapHint>> hint) {
  if (!recap_on_show(champions, *recap)) return;
  if (const auto item = hint.single()) {
    const std::string_view loadout = profile::active_loadout(*profile).name;
    // The hint is built anew on each run, so a change of input device or active loadout while down
    // shows up without a new recap.
    std::get<1>(*item).set_if_changed(eng::Text{deathcam_hint(*device, loadout)});
  }
}

void update_recap_health(
    eng::Query<const sim::Champion&> champions, eng::Res<DeathRecap> recap,
    eng::Query<eng::Mut<eng::Style>, eng::Mut<eng::BackgroundColor>, eng::With<HudRecapHealth>>
        health) {
  if (!recap_on_show(champions, *recap)) return;
  const DeathRecap& r = *recap;
  // Unlike killer_up, this keeps a killer who has since been knocked out, so the bar drops to
  // empty instead of going back to the stored health.
  const sim::Champion* killer = r.has_killer ? champion_in_slot(champions, r.killer_slot) : nullptr;
  const float shown = shown_killer_health(killer, r.killer_health);
  if (const auto item = health.single()) {
    const auto& [entity, style, background] = *item;
    // Changes a copy, so the fill's other style fields survive and an unchanged width causes no
    // write.
    eng::Style wanted = style.read();
    // Health counts against 100: 45 fills 45 percent, 130 is held at 100 percent and a negative
    // value at 0.
    wanted.width = eng::percent(100.0f * std::clamp(shown / 100.0f, 0.0f, 1.0f));
    style.set_if_changed(wanted);
    background.set_if_changed(eng::BackgroundColor{ui::team_colour(r.killer_team)});
  }
}

glm::vec3 killer_line_end(glm::vec3 from, const sim::Champion& killer) {
  const glm::vec3 chest = killer.position + LINE_RAISE;
  const sim::ChampionHitBox body = sim::hit_box_of(killer);
  const std::optional<float> enters = arena::segment_hits_box(from, chest, body.min, body.max);
  // The hit is a fraction of the way to the chest: 0.95 on a 10 m segment ends the line at 9.5 m,
  // on the body's surface. If the box is missed, the line goes all the way to the chest.
  return enters ? from + (chest - from) * *enters : chest;
}

void draw_killer_line(eng::Query<const sim::Champion&> champions, eng::Res<DeathRecap> recap,
                      eng::Option<eng::ResMut<eng::Gizmos>> gizmos) {
  const sim::Champion* killer = killer_up(champions, *recap);
  // time_down starts from zero at each knockout, so the line is drawn only for the first
  // KILLER_LINE_SECONDS of it, and ends sooner if the killer goes down.
  if (killer == nullptr || recap->time_down >= KILLER_LINE_SECONDS || !gizmos) return;
  // Raised by the same height as the killer's end, so the line runs at chest level and not from
  // the ground.
  const glm::vec3 from = recap->fall_position + LINE_RAISE;
  const glm::vec3 to = killer_line_end(from, *killer);
  // Fallen inside the killer's body, there is no line to draw outside it.
  if (to != from) gizmos->line(from, to, LINE_COLOUR.to_linear(), LINE_STROKE);
}

void cover_marks_under_recap(eng::Query<const eng::ComputedNode&, eng::With<HudRecapPanel>> panel,
                             eng::Option<eng::ResMut<eng::Gizmos>> gizmos) {
  if (!gizmos) return;
  if (const auto item = panel.single()) {
    const eng::ComputedNode& node = std::get<1>(*item);
    // A panel that is hidden or has no area yet covers nothing; otherwise its rectangle would be
    // covered with no panel drawn there.
    if (node.visible && !node.rect().is_empty())
      gizmos->cover({node.position, node.position + node.size});
  }
}

void place_killer_marker(
    eng::Query<const sim::Champion&> champions, eng::Res<DeathRecap> recap,
    eng::Option<eng::Res<eng::Window>> window, eng::Res<eng::UiScale> ui_scale,
    eng::Query<const eng::Projection&, const eng::GlobalTransform&, eng::With<render::MainCamera>>
        cameras,
    eng::Query<eng::Mut<eng::Style>, eng::Mut<eng::Visibility>, eng::Mut<eng::Text>,
               eng::With<HudKiller>>
        marker,
    ui::KeepOutPanels panels) {
  if (sim::local_champion(champions) == nullptr) return;
  std::optional<KillerMarker> place;
  // The place stays empty when there is no recap, the killer is down or missing, or there is no
  // main camera, and each of these hides the marker below.
  if (const sim::Champion* killer = killer_up(champions, *recap))
    place = killer_marker_place(cameras, window ? &*window : nullptr, ui_scale->value, *killer,
                                recap->fall_position, ui::keep_out_rects(panels));
  if (const auto item = marker.single()) {
    const auto& [entity, style, visibility, text] = *item;
    visibility.set_if_changed(ui::shown_or_hidden(place.has_value()));
    // A hidden marker keeps its last position and text, which are overwritten the next time it has
    // a place.
    if (!place) return;
    eng::Style wanted = style.read();
    wanted.left = eng::px(place->at.x);
    wanted.top = eng::px(place->at.y);
    style.set_if_changed(wanted);
    // The text is moved out, so this has to remain the last use of place.
    text.set_if_changed(eng::Text{std::move(place->text)});
  }
}

}  // namespace quillmere::deathcam
