// The ping markers, their world marks and the callout subtitles.
#include "callouts/ping_hud.hpp"

#include <fmt/format.h>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <optional>
#include <tuple>
#include <vector>

#include "arena/places.hpp"
#include "callouts/ping_callouts.hpp"
#include "eng/app/state.hpp"
#include "shared/app_state.hpp"
#include "sim/local_champion.hpp"
#include "ui/edge_pin.hpp"
#include "ui/hud_common.hpp"
#include "ui/marker_stack.hpp"

namespace quillmere::callouts {
namespace {

// Shows the shared ping list through a fixed pool of UI entities. spawn_callout_hud creates the
// markers and the subtitle text once, and the later functions only rewrite their components from
// the list. A marker, its label and its diamond are tied to a ping solely by their index into the
// active list, so when an earlier ping is removed the following ones move to other entities. The
// functions that use that index check it against the list's size first, since there are usually
// fewer pings than markers.
constexpr eng::TextShadow SHADOW{eng::Color::srgb(0.0f, 0.0f, 0.0f, 0.85f), {1.5f, 1.5f}};
// The marker hangs over a point 1.2 m above the ping, its label's middle above that point.
constexpr glm::vec3 MARKER_RAISE{0.0f, 1.2f, 0.0f};
// Taken from a marker's point to get its top-left corner. It must match the minimum of MARKER_BOX,
// or the stacking would work on a different rectangle from the one drawn; 95 is half the 190 px
// width.
constexpr glm::vec2 MARKER_OFFSET{95.0f, 34.0f};
constexpr glm::vec2 MARKER_MARGIN{100.0f, 56.0f};
// The marker's extent around its point: the 190 px wide label of two lines above, the turned
// diamond below.
constexpr ui::ScreenRect MARKER_BOX{{-95.0f, -34.0f}, {95.0f, 24.0f}};
constexpr float RING_RADIUS = 1.1f;
// Raises the ring and the beam's foot a little, so that the ring does not lie in the same plane as
// a floor at the ping's height.
constexpr float RING_LIFT = 0.08f;
constexpr float BEAM_HEIGHT = 7.0f;
// Wide enough to read as a mark at 1280 x 720, with a dark edge against bright paint and sky.
constexpr eng::GizmoStroke MARK_STROKE{3.0f, 1.0f};

// The table's colours are sRGB, so they go through the sRGB constructor; draw_world_marks converts
// the result to linear for the gizmos.
eng::Color kind_colour(PingKind kind) {
  const glm::vec4 c = ping_kind_row(kind).colour;
  return eng::Color::srgb(c.r, c.g, c.b, c.a);
}

// Builds a marker as a column with the label above the diamond. The index is stored on all three
// entities, so each system can reach its ping without walking from child to parent. The root
// starts hidden and is revealed by place_ping_markers.
void spawn_marker(eng::Commands& cmd, std::uint32_t index) {
  eng::Style root;
  root.position_type = eng::PositionType::Absolute;
  root.width = eng::px(190.0f);
  root.flex_direction = eng::FlexDirection::Column;
  root.align_items = eng::AlignItems::Center;
  const eng::Entity marker =
      cmd.spawn(eng::StateScoped<AppState>{AppState::Match}, HudPing{index}, root,
                eng::Visibility::Hidden, eng::ZIndex{ui::SCREEN_MARKER_Z});
  cmd.spawn_child(marker, HudPingLabel{index}, eng::Style{}, eng::Text{},
                  eng::TextFont{eng::FontId{}, 15.0f}, eng::TextColor{eng::WHITE}, SHADOW,
                  eng::TextLayout{eng::Justify::Center});
  eng::Style diamond;
  diamond.width = eng::px(14.0f);
  diamond.height = eng::px(14.0f);
  // Turned by 45 degrees, the 14 px square measures about 19.8 px from corner to corner and
  // reaches 2.9 px past its unturned edges. The 5 px margin leaves room for the upper corner below
  // the label.
  diamond.margin.top = eng::px(5.0f);
  diamond.border = eng::UiRect::all(eng::px(2.0f));
  cmd.spawn_child(marker, HudPingDiamond{index}, diamond, eng::BackgroundColor{eng::TRANSPARENT},
                  eng::BorderColor::all(eng::WHITE), eng::UiTransform{glm::quarter_pi<float>()});
}

void draw_world_marks(eng::Gizmos& gizmos, const PingRecord& ping) {
  const glm::vec4 colour = kind_colour(ping.kind).to_linear();
  const glm::vec3 foot = ping.position + glm::vec3(0.0f, RING_LIFT, 0.0f);
  gizmos.circle(foot, {0.0f, 1.0f, 0.0f}, RING_RADIUS, colour, 32, MARK_STROKE);
  gizmos.line(foot, foot + glm::vec3(0.0f, BEAM_HEIGHT, 0.0f), colour, MARK_STROKE);
}

// Without the main camera there is no view to place a marker in.
bool marker_shown(const HudPing& marker, const std::vector<PingRecord>& active, bool has_camera) {
  return marker.index < active.size() && has_camera;
}

}  // namespace

// Rounds the distance for display: 12.6 gives "13 m".
std::string ping_label_text(const PingRecord& ping, float distance) {
  return fmt::format("{}  {}\n{:.0f} m", ping_kind_row(ping.kind).label,
                     arena::PLACES[ping.place].display_name, distance);
}

std::string subtitle_text(const Pings& pings) {
  std::string text;
  for (const CalloutLine& line : pings.lines) {
    // The break goes before every line but the first, so the text has no trailing newline, and an
    // empty list gives an empty string that clears the subtitles.
    if (!text.empty()) text += '\n';
    text += line.text;
  }
  return text;
}

void spawn_callout_hud(eng::Commands cmd) {
  for (std::uint32_t i = 0; i < PING_MARKERS; ++i) spawn_marker(cmd, i);
  eng::Style place;
  place.position_type = eng::PositionType::Absolute;
  place.left = eng::px(SUBTITLES_AT.x);
  place.top = eng::px(SUBTITLES_AT.y);
  cmd.spawn(eng::StateScoped<AppState>{AppState::Match}, HudSubtitles{}, place, eng::Text{},
            eng::TextFont{eng::FontId{}, SUBTITLES_SIZE}, eng::TextColor{eng::WHITE}, SHADOW,
            ui::MarkerKeepOut{}, eng::ZIndex{ui::HUD_TEXT_Z});
}

// Works in two passes because a marker's final height depends on the others. The first sets
// visibility and collects a point and a box for each shown marker; stack_markers then returns the
// vertical moves, and the second pass writes the positions.
void place_ping_markers(
    eng::Res<Pings> pings, eng::Res<eng::UiScale> ui_scale,
    eng::Option<eng::Res<eng::Window>> window,
    eng::Query<const eng::Projection&, const eng::GlobalTransform&, eng::With<render::MainCamera>>
        cameras,
    eng::Query<const HudPing&, eng::Mut<eng::Style>, eng::Mut<eng::Visibility>> markers,
    eng::Query<const eng::Style&, const eng::Visibility&, eng::With<deathcam::HudKiller>> killer,
    eng::Query<const eng::Style&, const eng::Visibility&, eng::With<ui::HudZoneMarker>> zones,
    ui::KeepOutPanels panels) {
  const eng::Window* screen = window ? &*window : nullptr;
  const auto camera = cameras.single();
  const std::vector<PingRecord>& active = pings->active;
  const std::vector<ui::ScreenRect> keep_out = ui::keep_out_rects(panels);
  // The zones' markers and the killer's keep their places; the pings stack around them and each
  // other in list order, so an older ping keeps its place when a new one comes.
  std::vector<ui::ScreenRect> fixed;
  for (auto [entity, style, visibility] : zones) {
    // A hidden marker takes up no room on screen, so it must not push pings aside.
    if (visibility == eng::Visibility::Hidden) continue;
    const glm::vec2 corner{style.left.value, style.top.value};
    fixed.push_back({corner, corner + glm::vec2(ui::MARKER_SIZE)});
  }
  if (const auto item = killer.single()) {
    const auto& [entity, style, visibility] = *item;
    if (visibility != eng::Visibility::Hidden) fixed.push_back(deathcam::killer_marker_rect(style));
  }
  std::vector<ui::ScreenRect> boxes;
  std::vector<glm::vec2> points;
  for (auto [entity, marker, style, visibility] : markers) {
    const bool shown = marker_shown(marker, active, camera.has_value());
    visibility.set_if_changed(ui::shown_or_hidden(shown));
    if (!shown) continue;
    // marker_shown has already required a camera, so the optional holds a value here.
    const auto& [camera_entity, projection, transform] = *camera;
    const glm::vec2 at = ui::marker_point(projection, transform, screen, ui_scale->value,
                                          active[marker.index].position + MARKER_RAISE,
                                          MARKER_MARGIN, MARKER_BOX, keep_out);
    points.push_back(at);
    boxes.push_back({at + MARKER_BOX.min, at + MARKER_BOX.max});
  }
  const std::vector<float> moves =
      ui::stack_markers(fixed, boxes, keep_out, ui::layout_screen_size(screen, ui_scale->value).y);
  // Counts shown markers only, because points and moves have no entries for the skipped ones. With
  // three pings and eight markers it runs from 0 to 2. Both loops must therefore use the same test
  // and visit the markers in the same order.
  std::size_t next = 0;
  for (auto [entity, marker, style, visibility] : markers) {
    if (!marker_shown(marker, active, camera.has_value())) continue;
    const glm::vec2 at = points[next] + glm::vec2(0.0f, moves[next]);
    ++next;
    // Starts from the current style so that only left and top change. A point at (400, 300) with
    // no move gives left 305 and top 266.
    eng::Style wanted = style.read();
    wanted.left = eng::px(at.x - MARKER_OFFSET.x);
    wanted.top = eng::px(at.y - MARKER_OFFSET.y);
    style.set_if_changed(wanted);
  }
}

// Going through the markers instead of the list draws world marks only for pings that also have a
// marker, so a ping past the last marker gets neither. Without a gizmo resource nothing is drawn.
void draw_ping_marks(
    eng::Res<Pings> pings,
    eng::Query<const eng::Projection&, const eng::GlobalTransform&, eng::With<render::MainCamera>>
        cameras,
    eng::Query<const HudPing&> markers, eng::Option<eng::ResMut<eng::Gizmos>> gizmos) {
  if (!gizmos) return;
  const bool has_camera = cameras.single().has_value();
  for (auto [entity, marker] : markers) {
    if (marker_shown(marker, pings->active, has_camera))
      draw_world_marks(*gizmos, pings->active[marker.index]);
  }
}

void tint_ping_diamonds(eng::Res<Pings> pings,
                        eng::Query<const HudPingDiamond&, eng::Mut<eng::BorderColor>> diamonds) {
  const std::vector<PingRecord>& active = pings->active;
  for (auto [entity, diamond, border] : diamonds) {
    // An index past the list leaves the old colour in place; it is not seen, because the parent
    // marker is hidden by the same size test.
    if (diamond.index >= active.size()) continue;
    border.set_if_changed(eng::BorderColor::all(kind_colour(active[diamond.index].kind)));
  }
}

void update_ping_labels(
    eng::Res<Pings> pings, eng::Query<const sim::Champion&> champions,
    eng::Query<const eng::Projection&, const eng::GlobalTransform&, eng::With<render::MainCamera>>
        cameras,
    eng::Query<const HudPingLabel&, eng::Mut<eng::Text>, eng::Mut<eng::TextColor>> labels) {
  std::optional<glm::vec3> reference;
  if (const sim::Champion* local = sim::local_champion(champions))
    reference = local->position;
  else if (const auto camera = cameras.single())
    reference = std::get<2>(*camera).translation();
  const std::vector<PingRecord>& active = pings->active;
  for (auto [entity, label, text, colour] : labels) {
    if (label.index >= active.size()) continue;
    const PingRecord& ping = active[label.index];
    // With neither a local champion nor a camera the label reads "0 m".
    const float distance = reference ? glm::distance(*reference, ping.position) : 0.0f;
    text.set_if_changed(eng::Text{ping_label_text(ping, distance)});
    colour.set_if_changed(eng::TextColor{kind_colour(ping.kind)});
  }
}

void update_callout_subtitles(eng::Res<Pings> pings,
                              eng::Query<eng::Mut<eng::Text>, eng::With<HudSubtitles>> subtitles) {
  // Rebuilds the whole text from the remaining lines, so expired lines vanish without separate
  // handling.
  if (const auto item = subtitles.single())
    std::get<1>(*item).set_if_changed(eng::Text{subtitle_text(*pings)});
}

}  // namespace quillmere::callouts
