// The minimap HUD's nodes and their per-frame refresh.
#include "minimap/minimap_hud.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "arena/places.hpp"
#include "callouts/ping_callouts.hpp"
#include "catalogue/perk_catalogue.hpp"
#include "eng/app/state.hpp"
#include "eng/ui/text.hpp"
#include "minimap/map_labels.hpp"
#include "shared/app_state.hpp"
#include "sim/local_champion.hpp"
#include "ui/edge_pin.hpp"
#include "ui/hud_common.hpp"
#include "ui/screen_pieces.hpp"
#include "ui/team_colour.hpp"

namespace quillmere::minimap {
namespace {

// Spawns the minimap's nodes on entering a match, then rewrites their styles, colours and
// visibility each frame instead of spawning again. Markers come in pools whose nodes carry an
// index: dots, cores and pings are matched with the n-th entry of this frame's list, and nodes
// past its end are hidden. World points go through map_position into percent of the frame, so one
// marker path serves both the corner map and the big map. The marker updates need a local champion
// and leave the nodes as they were without one.
constexpr float DOT = 10.0f;
constexpr float OWN_DOT = 13.0f;
// Markers grow by 1.5 while the frame grows by 11/3, so they cover less of the big picture: the
// own dot goes from 13 to 19.5 px.
constexpr float BIG_MARKER_FACTOR = 1.5f;
constexpr float NOSE = 5.0f;
// Larger than the own dot's 6.5 px radius, so the 5 px nose spans 7.5 to 12.5 px from the centre
// and stays clear of the dot.
constexpr float NOSE_REACH = 10.0f;
constexpr float ZONE = ZONE_MARKER_SIDE;
constexpr float CORE = 7.0f;
constexpr float PING = 14.0f;
// FRAME_TOP plus FRAME_HEIGHT is 160, which leaves 6 px between the corner frame and this line;
// changing either of them means changing this too.
constexpr float LOCATION_TOP = 166.0f;
// Room past a name's measured width, so rounding at other scales never breaks it in two.
constexpr float LABEL_SLACK = 4.0f;

constexpr eng::Color FRAME_BORDER = eng::Color::srgb(1.0f, 1.0f, 1.0f, 0.35f);
constexpr eng::Color ZONE_UNOWNED = eng::Color::srgb(0.0f, 0.0f, 0.0f, 0.7f);
constexpr eng::Color HIGHLIGHT = eng::Color::srgb(1.0f, 0.86f, 0.3f);
constexpr float ZONE_OWNED_ALPHA = 0.9f;

// NaN must be caught first, because std::clamp compares with < and would hand a NaN straight back.
float unit_or_zero(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }

// An absolute node of the given side whose centre sits on its left and top inset.
eng::Style marker_style(float side) {
  eng::Style style;
  style.position_type = eng::PositionType::Absolute;
  style.width = eng::px(side);
  style.height = eng::px(side);
  style.left = eng::percent(0.0f);
  style.top = eng::percent(0.0f);
  // The insets are in percent and this offset in px, so the centre stays on its point when the
  // frame changes size. A side of 10 gives margins of -5.
  style.margin.left = eng::px(-side * 0.5f);
  style.margin.top = eng::px(-side * 0.5f);
  return style;
}

// The style moved so its inset is the world point's map position.
eng::Style placed(eng::Style style, glm::vec3 world) {
  // Height is dropped, and only the two insets change; size, margins and border of the style
  // passed in survive.
  const glm::vec2 at = map_position(world.x, world.z);
  style.left = eng::percent(at.x);
  style.top = eng::percent(at.y);
  return style;
}

// The big map is up while the map key is held or the map is open.
bool is_big(const MapView& view) { return view.map_held || view.map_open; }

bool has_perk(const sim::Champion& champion, catalogue::PerkFlag flag) {
  return catalogue::has_perk_flag(champion.stats.perks.flags, flag);
}

// The place names, each in the spot and at the size the layout found for it on the big map.
void spawn_place_labels(eng::Commands& commands, eng::Entity frame, eng::FontStore* fonts,
                        const modes::ModeState& mode) {
  // The slack is part of the measured width, so the boxes the layout keeps apart are the same ones
  // the nodes get below.
  const LabelWidth width = [fonts](std::size_t row, float size) {
    return text_width(fonts, arena::PLACES[row].display_name, size) + LABEL_SLACK;
  };
  // The mode's own points and the current zone positions both count as taken, so names keep clear
  // of either.
  std::vector<glm::vec2> zones = mode_zone_points(mode.mode);
  for (const modes::Zone& zone : mode.zones) zones.emplace_back(zone.position.x, zone.position.z);
  const std::vector<MapLabel> labels = place_map_labels(width, zones, hud_text_columns(fonts));
  // The map is symmetric about the origin, so the negated minimum (36, 24) is its far corner. Its
  // big-map position is the divisor that turns box pixels into percent.
  const glm::vec2 inner = big_map_point({-MAP_MIN_X, -MAP_MIN_Z});
  for (std::size_t i = 0; i < arena::PLACES.size(); ++i) {
    // Read by the place's own index without a check: the layout has to return one label per place,
    // in the order of PLACES.
    const MapBox& box = labels[i].box;
    eng::Style style;
    style.position_type = eng::PositionType::Absolute;
    // In percent, so the names scale with the frame like every other marker.
    style.left = eng::percent(100.0f * box.min.x / inner.x);
    style.top = eng::percent(100.0f * box.min.y / inner.y);
    // The width can stay in px because the names are shown on the big map only, the size they were
    // laid out for.
    style.width = eng::px(box.max.x - box.min.x);
    const eng::Entity label =
        ui::text_node(commands, frame, std::string(arena::PLACES[i].display_name), labels[i].size,
                      eng::WHITE, style);
    commands.entity(label).insert(MapPlaceLabel{}, eng::TextLayout{eng::Justify::Center},
                                  eng::TextShadow{eng::BLACK, {1.0f, 1.0f}},
                                  eng::Visibility::Hidden);
  }
}

// The markers in drawing order: zones, cores, dots, the nose and pings.
void spawn_markers(eng::Commands& commands, eng::Entity frame,
                   const std::vector<modes::Zone>& zones) {
  // This pool is sized from the mode's zones, and its nodes start visible; neither this function
  // nor update_map_zones hides them.
  for (std::uint64_t i = 0; i < zones.size(); ++i) {
    const eng::Entity zone = commands.spawn_child(
        frame, MapZone{i}, ui::centred(marker_style(ZONE)),
        eng::BorderRadius::all(eng::px(ZONE * 0.5f)), eng::BackgroundColor{ZONE_UNOWNED});
    // The name is a child of the zone's node, so moving the zone carries it along.
    ui::text_node(commands, zone, std::string(zones[i].name), 12.0f, eng::WHITE);
  }
  // A fixed pool: with more than 12 loose cores, those past the twelfth get no node.
  for (std::uint64_t i = 0; i < 12; ++i) {
    commands.spawn_child(frame, MapCore{i}, marker_style(CORE),
                         eng::BorderRadius::all(eng::px(CORE * 0.5f)),
                         eng::BackgroundColor{eng::WHITE}, eng::Visibility::Hidden);
  }
  // The background stays at its default here, since update_map_dots sets the colour in the same
  // pass that makes a dot visible.
  for (std::uint64_t i = 0; i < 8; ++i) {
    commands.spawn_child(frame, MapDot{i}, marker_style(DOT),
                         eng::BorderRadius::all(eng::px(DOT * 0.5f)), eng::BackgroundColor{},
                         eng::BorderColor::all(eng::BLACK), eng::Visibility::Hidden);
  }
  commands.spawn_child(frame, MapNose{}, marker_style(NOSE),
                       eng::BorderRadius::all(eng::px(NOSE * 0.5f)),
                       eng::BackgroundColor{eng::WHITE}, eng::Visibility::Hidden);
  for (std::uint64_t i = 0; i < 8; ++i) {
    eng::Style style = marker_style(PING);
    style.border = eng::UiRect::all(eng::px(2.0f));
    commands.spawn_child(frame, MapPing{i}, style, eng::BorderRadius::all(eng::px(PING * 0.5f)),
                         eng::BorderColor::all(eng::WHITE),
                         eng::UiTransform{std::numbers::pi_v<float> / 4.0f},
                         eng::Visibility::Hidden);
  }
}

// Spawned on its own and not under the frame, so the frame's clipping and growth don't touch it,
// and it needs a state scope of its own. It is held by its right edge, so longer names extend to
// the left.
void spawn_location_line(eng::Commands& commands) {
  eng::Style line;
  line.position_type = eng::PositionType::Absolute;
  line.right = eng::px(FRAME_RIGHT);
  line.top = eng::px(LOCATION_TOP);
  commands.spawn(HudLocation{}, line, eng::Text{}, eng::TextFont{eng::FontId{}, 20.0f},
                 eng::TextColor{eng::WHITE}, eng::TextLayout{eng::Justify::Right},
                 eng::TextShadow{eng::Color::srgb(0.0f, 0.0f, 0.0f, 0.8f), {1.5f, 1.5f}},
                 eng::StateScoped<AppState>{AppState::Match}, ui::MarkerKeepOut{});
}

}  // namespace

glm::vec2 map_position(float x, float z) {
  // For x = 18 and z = -12 this gives 100 * 54 / 72 = 75 and 100 * 12 / 48 = 25. A point outside
  // the map, such as x = 50, stops at 100 and so sits on the frame's edge.
  return {100.0f * unit_or_zero((x - MAP_MIN_X) / MAP_WIDTH_M),
          100.0f * unit_or_zero((z - MAP_MIN_Z) / MAP_DEPTH_M)};
}

eng::Style frame_style(bool big) {
  eng::Style style;
  style.position_type = eng::PositionType::Absolute;
  style.border = eng::UiRect::all(eng::px(FRAME_BORDER_WIDTH));
  // A marker at 0 or 100 percent has half its box beyond the frame; clipping cuts that half off.
  style.overflow = eng::Overflow::Clip;
  if (big) {
    // Both sides take the same factor, so either frame keeps the 3:2 shape of the 72 by 48 m map.
    const float width = FRAME_WIDTH * BIG_FACTOR;
    const float height = FRAME_HEIGHT * BIG_FACTOR;
    style.width = eng::px(width);
    style.height = eng::px(height);
    // Right at the screen's middle, pulled back by half the box: centred across.
    style.right = eng::percent(50.0f);
    style.top = eng::px(BIG_TOP);
    // On a 1280 px wide screen the right edge moves from 640 to 640 + 396 = 1036, which puts the
    // left edge at 244.
    style.margin.right = eng::px(-width * 0.5f);
  } else {
    style.width = eng::px(FRAME_WIDTH);
    style.height = eng::px(FRAME_HEIGHT);
    style.right = eng::px(FRAME_RIGHT);
    style.top = eng::px(FRAME_TOP);
  }
  return style;
}

float dot_size(bool own, bool big) {
  return (own ? OWN_DOT : DOT) * (big ? BIG_MARKER_FACTOR : 1.0f);
}

glm::vec2 nose_margins(float yaw, bool big) {
  // Yaw 0 looks along -z, which is up on the map, since z grows downwards. In the corner that
  // gives margins of (-2.5, -12.5): 10 px up, plus the half side that centres the nose.
  const glm::vec2 facing{-std::sin(yaw), -std::cos(yaw)};
  const float length = glm::length(facing);
  const glm::vec2 half{-NOSE * 0.5f};
  // A NaN or infinite yaw makes the length NaN. The negated comparison catches that, where `length
  // <= 0` would not, and the nose then sits on the dot's centre.
  if (!(length > 0.0f) || !std::isfinite(length)) return half;
  const float reach = NOSE_REACH * (big ? BIG_MARKER_FACTOR : 1.0f);
  return facing / length * reach + half;
}

bool shown_on_minimap(const sim::Champion& candidate, const sim::Champion& local,
                      const abilities::Intel& intel, const deathcam::DeathRecap& recap) {
  // The order of these tests is their precedence: being knocked out hides even team-mates and the
  // killer. The local champion itself passes by the team test.
  if (candidate.knocked_out) return false;
  if (candidate.team == local.team) return true;
  // The champion that knocked the local player out stays in sight, whatever hides it.
  if (recap.has_killer && candidate.slot == recap.killer_slot) return true;
  // Stands before the mark and reveal test, so while it runs even marked enemies are hidden.
  if (local.emp > 0.0f) return false;
  // Returning here beats marks, the team reveal and the nearby sense alike.
  if (has_perk(candidate, catalogue::PerkFlag::Unrevealable)) return false;
  // The mask keeps the index at 0 or 1 whatever the team value is.
  if (candidate.marked > 0.0f || intel.reveal[local.team & 1] > 0.0f) return true;
  // Speed is measured on the ground plane, so falling alone doesn't count as moving, while the
  // distance below includes height. Both limits are strict: an enemy at exactly KEEN_RANGE_M is
  // not sensed.
  const float speed = glm::length(glm::vec2(candidate.velocity.x, candidate.velocity.z));
  return has_perk(local, catalogue::PerkFlag::SenseNearby) &&
         glm::distance(candidate.position, local.position) < KEEN_RANGE_M && speed > KEEN_SPEED &&
         !candidate.swimming;
}

std::string_view step_place_name(PlaceName& state, const sim::Champion& local, float delta) {
  std::string_view text;
  if (local.knocked_out) {
    // Clearing the row makes it differ from any place later, so the name lights up again on return
    // even in the same spot. The test on `shown` makes this happen once per knock-out.
    if (state.shown) state = PlaceName{std::nullopt, PLACE_HIGHLIGHT_SECONDS};
  } else {
    const std::size_t row = arena::place_index_at(local.position);
    if (state.shown != row) state = PlaceName{row, PLACE_HIGHLIGHT_SECONDS};
    text = arena::PLACES[row].display_name;
  }
  // A fresh highlight already loses this frame's time: 1.6 s becomes 1.584 at a delta of 0.016.
  // The floor stops it at 0.
  state.highlight = std::max(state.highlight - delta, 0.0f);
  return text;
}

void spawn_minimap_hud(eng::Commands commands, eng::Res<MinimapImage> image,
                       eng::Res<modes::ModeState> mode,
                       eng::Option<eng::ResMut<eng::FontStore>> fonts) {
  const eng::Entity frame =
      commands.spawn(MapFrame{}, frame_style(false), eng::BorderColor::all(FRAME_BORDER),
                     eng::BorderRadius::all(eng::px(6.0f)), eng::ZIndex{ui::BIG_MAP_Z},
                     eng::StateScoped<AppState>{AppState::Match}, ui::MarkerKeepOut{});
  if (image->image) commands.entity(frame).insert(eng::ImageNode{image->image});
  // Names go in before the markers, so the markers are drawn over them. Without a font store the
  // layout gets a null pointer.
  spawn_place_labels(commands, frame, fonts ? &*fonts : nullptr, *mode);
  spawn_markers(commands, frame, mode->zones);
  spawn_location_line(commands);
}

void size_minimap_frame(eng::Res<MapView> view,
                        eng::Query<eng::Mut<eng::Style>, eng::With<MapFrame>> frames) {
  const bool big = is_big(*view);
  for (auto [entity, style] : frames) style.set_if_changed(frame_style(big));
}

void show_map_place_labels(eng::Res<MapView> view,
                           eng::Query<eng::Mut<eng::Visibility>, eng::With<MapPlaceLabel>> labels) {
  // The same test sizes the frame, so names and big map switch on the same flags.
  const bool big = is_big(*view);
  for (auto [entity, visibility] : labels) visibility.set_if_changed(ui::shown_or_hidden(big));
}

void update_place_line(
    eng::Res<eng::Time> time, eng::Local<PlaceName> place,
    eng::Query<const sim::Champion&> champions,
    eng::Query<eng::Mut<eng::Text>, eng::Mut<eng::TextColor>, eng::With<HudLocation>> location) {
  const sim::Champion* local = sim::local_champion(champions);
  if (local == nullptr) return;
  // Stepped once, outside the loop, so the highlight runs down at the same rate however many text
  // nodes there are.
  const std::string_view name = step_place_name(*place, *local, time->delta_secs());
  for (auto [entity, text, colour] : location) {
    colour.set_if_changed(eng::TextColor{place->highlight > 0.0f ? HIGHLIGHT : eng::WHITE});
    text.set_if_changed(eng::Text{std::string(name)});
  }
}

void update_map_dots(eng::Res<MapView> view, eng::Res<abilities::Intel> intel,
                     eng::Res<deathcam::DeathRecap> recap,
                     eng::Query<const sim::Champion&> champions,
                     eng::Query<const MapDot&, eng::Mut<eng::Style>, eng::Mut<eng::BackgroundColor>,
                                eng::Mut<eng::BorderRadius>, eng::Mut<eng::Visibility>>
                         dots) {
  const sim::Champion* local = sim::local_champion(champions);
  if (local == nullptr) return;
  // The list is rebuilt from scratch each frame, so a dot may stand for another champion than
  // before. If the second of three drops out, the third moves to dot 1 and dot 2 is hidden.
  std::vector<const sim::Champion*> shown;
  for (auto [entity, champion] : champions) {
    if (shown_on_minimap(champion, *local, *intel, *recap)) shown.push_back(&champion);
  }
  const bool big = is_big(*view);
  for (auto [entity, dot, style, background, radius, visibility] : dots) {
    const bool drawn = dot.index < shown.size();
    visibility.set_if_changed(ui::shown_or_hidden(drawn));
    if (!drawn) continue;
    const sim::Champion& who = *shown[dot.index];
    const bool own = &who == local;
    const float side = dot_size(own, big);
    // Built anew rather than from the current style, because the centring margins depend on the
    // side, which changes with the champion and the map size.
    style.set_if_changed(placed(marker_style(side), who.position));
    background.set_if_changed(eng::BackgroundColor{own ? eng::WHITE : ui::team_colour(who.team)});
    radius.set_if_changed(eng::BorderRadius::all(eng::px(side * 0.5f)));
  }
}

void update_map_nose(
    eng::Res<MapView> view, eng::Query<const sim::Champion&> champions,
    eng::Query<eng::Mut<eng::Style>, eng::Mut<eng::Visibility>, eng::With<MapNose>> noses) {
  const sim::Champion* local = sim::local_champion(champions);
  if (local == nullptr) return;
  for (auto [entity, style, visibility] : noses) {
    visibility.set_if_changed(ui::shown_or_hidden(!local->knocked_out));
    if (local->knocked_out) continue;
    eng::Style wanted = placed(marker_style(NOSE), local->position);
    const glm::vec2 margins = nose_margins(local->yaw, is_big(*view));
    // These replace the centring margins of marker_style; nose_margins has already included the
    // half side.
    wanted.margin.left = eng::px(margins.x);
    wanted.margin.top = eng::px(margins.y);
    style.set_if_changed(wanted);
  }
}

void update_map_zones(
    eng::Res<modes::ModeState> mode, eng::Query<const sim::Champion&> champions,
    eng::Query<const MapZone&, eng::Mut<eng::Style>, eng::Mut<eng::BackgroundColor>> zones) {
  if (sim::local_champion(champions) == nullptr) return;
  for (auto [entity, zone, style, background] : zones) {
    // A node without a matching zone is left as it is, which also guards the indexing below.
    if (zone.index >= mode->zones.size()) continue;
    const modes::Zone& z = mode->zones[zone.index];
    // Starting from the current style keeps what ui::centred added at spawn; a plain marker_style
    // would lose it.
    style.set_if_changed(placed(style.read(), z.position));
    const eng::Color fill = z.owner ? ui::team_colour(*z.owner, ZONE_OWNED_ALPHA) : ZONE_UNOWNED;
    background.set_if_changed(eng::BackgroundColor{fill});
  }
}

void update_map_cores(eng::Res<modes::ModeState> mode, eng::Query<const sim::Champion&> champions,
                      eng::Query<const MapCore&, eng::Mut<eng::Style>,
                                 eng::Mut<eng::BackgroundColor>, eng::Mut<eng::Visibility>>
                          cores) {
  if (sim::local_champion(champions) == nullptr) return;
  // Taken cores are dropped before indexing, so the nodes in use stay contiguous: with cores 0 to
  // 3 and core 1 taken, node 1 shows core 2.
  std::vector<const modes::Core*> loose;
  for (const modes::Core& core : mode->cores)
    if (!core.taken) loose.push_back(&core);
  for (auto [entity, core, style, background, visibility] : cores) {
    const bool drawn = core.index < loose.size();
    visibility.set_if_changed(ui::shown_or_hidden(drawn));
    if (!drawn) continue;
    const modes::Core& c = *loose[core.index];
    style.set_if_changed(placed(marker_style(CORE), c.position));
    background.set_if_changed(eng::BackgroundColor{ui::team_colour(c.team)});
  }
}

void update_map_pings(eng::Res<callouts::Pings> pings, eng::Query<const sim::Champion&> champions,
                      eng::Query<const MapPing&, eng::Mut<eng::Style>, eng::Mut<eng::BorderColor>,
                                 eng::Mut<eng::Visibility>>
                          marks) {
  if (sim::local_champion(champions) == nullptr) return;
  for (auto [entity, mark, style, border, visibility] : marks) {
    const bool drawn = mark.index < pings->active.size();
    visibility.set_if_changed(ui::shown_or_hidden(drawn));
    if (!drawn) continue;
    const callouts::PingRecord& ping = pings->active[mark.index];
    // The current style is reused because it holds the 2 px border set at spawn, which
    // marker_style lacks.
    style.set_if_changed(placed(style.read(), ping.position));
    const glm::vec4 c = callouts::ping_kind_row(ping.kind).colour;
    border.set_if_changed(eng::BorderColor::all(eng::Color::srgb(c.r, c.g, c.b)));
  }
}

}  // namespace quillmere::minimap
