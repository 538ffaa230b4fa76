// The minimap HUD: the paint picture framed in the top-right corner (or four times as large in
// the middle while the big map is up), with a dot per champion the local player may see, the
// local player's facing, the mode's zones, the cores still lying about and the team's pings;
// under it the name of the place the local player stands in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <glm/glm.hpp>
#include <optional>
#include <string_view>

#include "abilities/intel.hpp"
#include "callouts/pings.hpp"
#include "eng/app/system_param.hpp"
#include "eng/core/time.hpp"
#include "eng/ecs/commands.hpp"
#include "eng/ecs/mut.hpp"
#include "eng/ecs/query.hpp"
#include "eng/transform/visibility.hpp"
#include "eng/ui/font.hpp"
#include "eng/ui/node.hpp"
#include "eng/ui/style.hpp"
#include "eng/ui/text.hpp"
#include "minimap/minimap_image.hpp"
#include "modes/mode_state.hpp"
#include "shared/death_recap.hpp"
#include "shared/map_view.hpp"
#include "sim/champion.hpp"

namespace quillmere::minimap {

// The framed picture; every marker and place label is its child.
struct MapFrame {};
// One place's name, shown on the big map only.
struct MapPlaceLabel {};
// The zone at `index` of the mode state's zones.
struct MapZone {
  std::uint64_t index = 0;
};
// The n-th core that can still be picked up.
struct MapCore {
  std::uint64_t index = 0;
};
// The n-th champion shown; not a fixed slot.
struct MapDot {
  std::uint64_t index = 0;
};
// The local player's facing.
struct MapNose {};
// The n-th active ping.
struct MapPing {
  std::uint64_t index = 0;
};
// The place-name line under the minimap.
struct HudLocation {};

inline constexpr float FRAME_WIDTH = 216.0f;
inline constexpr float FRAME_HEIGHT = 144.0f;
// The big map is as large as fits at 1280 x 720 between the mode's score line with its zone pills
// above and the special meter below: 792 x 528, centred across the screen, BIG_TOP from the top.
inline constexpr float BIG_FACTOR = 11.0f / 3.0f;
inline constexpr float BIG_TOP = 120.0f;
inline constexpr float FRAME_BORDER_WIDTH = 2.0f;
inline constexpr float FRAME_RIGHT = 18.0f;
inline constexpr float FRAME_TOP = 16.0f;
inline constexpr float PLACE_HIGHLIGHT_SECONDS = 1.6f;
// Keen Senses reaches enemies nearer than this that move faster than KEEN_SPEED.
inline constexpr float KEEN_RANGE_M = 14.0f;
inline constexpr float KEEN_SPEED = 1.0f;

// Percent of the frame's inner box (left, top) of a world point, clamped to the frame; a NaN
// coordinate counts as 0.
glm::vec2 map_position(float x, float z);

// The frame's layout: the corner box, or the big map centred across the screen under the score
// line.
eng::Style frame_style(bool big);

// Side of a champion's dot in px.
float dot_size(bool own, bool big);

// Top and left margins of the nose: off the dot's centre along the facing, farther on the big
// map.
glm::vec2 nose_margins(float yaw, bool big);

// Whether the local player's minimap shows `candidate`.
bool shown_on_minimap(const sim::Champion& candidate, const sim::Champion& local,
                      const abilities::Intel& intel, const deathcam::DeathRecap& recap);

// The place under the local player and how long it stays highlighted; kept across matches.
struct PlaceName {
  std::optional<std::size_t> shown;
  float highlight = 0.0f;
};

// Moves the state on by one frame; returns the line's text (empty while knocked out).
std::string_view step_place_name(PlaceName& state, const sim::Champion& local, float delta);

// On entering a match, once the mode state is rebuilt: the frame with its labels and markers, and
// the place line. The names are measured in the default font to lay them out clear of each other
// and of every spot the mode's zones take.
void spawn_minimap_hud(eng::Commands commands, eng::Res<MinimapImage> image,
                       eng::Res<modes::ModeState> mode,
                       eng::Option<eng::ResMut<eng::FontStore>> fonts);

// Match, every frame before the UI layout, in this order. The frame and its place labels follow
// the big map; the rest waits for a local champion and leaves every node alone without one.
void size_minimap_frame(eng::Res<MapView> view,
                        eng::Query<eng::Mut<eng::Style>, eng::With<MapFrame>> frames);
void show_map_place_labels(eng::Res<MapView> view,
                           eng::Query<eng::Mut<eng::Visibility>, eng::With<MapPlaceLabel>> labels);
// The place line; the place state moves on only while there is a local champion.
void update_place_line(
    eng::Res<eng::Time> time, eng::Local<PlaceName> place,
    eng::Query<const sim::Champion&> champions,
    eng::Query<eng::Mut<eng::Text>, eng::Mut<eng::TextColor>, eng::With<HudLocation>> location);
void update_map_dots(eng::Res<MapView> view, eng::Res<abilities::Intel> intel,
                     eng::Res<deathcam::DeathRecap> recap,
                     eng::Query<const sim::Champion&> champions,
                     eng::Query<const MapDot&, eng::Mut<eng::Style>, eng::Mut<eng::BackgroundColor>,
                                eng::Mut<eng::BorderRadius>, eng::Mut<eng::Visibility>>
                         dots);
void update_map_nose(
    eng::Res<MapView> view, eng::Query<const sim::Champion&> champions,
    eng::Query<eng::Mut<eng::Style>, eng::Mut<eng::Visibility>, eng::With<MapNose>> noses);
void update_map_zones(
    eng::Res<modes::ModeState> mode, eng::Query<const sim::Champion&> champions,
    eng::Query<const MapZone&, eng::Mut<eng::Style>, eng::Mut<eng::BackgroundColor>> zones);
void update_map_cores(eng::Res<modes::ModeState> mode, eng::Query<const sim::Champion&> champions,
                      eng::Query<const MapCore&, eng::Mut<eng::Style>,
                                 eng::Mut<eng::BackgroundColor>, eng::Mut<eng::Visibility>>
                          cores);
void update_map_pings(eng::Res<callouts::Pings> pings, eng::Query<const sim::Champion&> champions,
                      eng::Query<const MapPing&, eng::Mut<eng::Style>, eng::Mut<eng::BorderColor>,
                                 eng::Mut<eng::Visibility>>
                          marks);

}  // namespace quillmere::minimap
