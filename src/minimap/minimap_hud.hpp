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
#include "deathcam/death_recap.hpp"
#include "eng/app/system_param.hpp"
#include "eng/core/time.hpp"
#include "eng/ecs/commands.hpp"
#include "eng/ecs/query.hpp"
#include "eng/transform/visibility.hpp"
#include "eng/ui/node.hpp"
#include "eng/ui/style.hpp"
#include "eng/ui/text.hpp"
#include "minimap/minimap_image.hpp"
#include "modes/mode_state.hpp"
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
inline constexpr float BIG_FACTOR = 4.0f;
inline constexpr float FRAME_RIGHT = 18.0f;
inline constexpr float FRAME_TOP = 16.0f;
inline constexpr float PLACE_HIGHLIGHT_SECONDS = 1.6f;
// Keen Senses reaches enemies nearer than this that move faster than KEEN_SPEED.
inline constexpr float KEEN_RANGE_M = 14.0f;
inline constexpr float KEEN_SPEED = 1.0f;

// Percent of the frame's inner box (left, top) of a world point, clamped to the frame; a NaN
// coordinate counts as 0.
glm::vec2 map_position(float x, float z);

// The frame's layout: the corner box, or the big map centred on the screen.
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
// the place line.
void spawn_minimap_hud(eng::Commands commands, eng::Res<MinimapImage> image,
                       eng::Res<modes::ModeState> mode);

// Match, every frame before the UI layout: frame size, labels, place line and markers.
void update_minimap_markers(
    eng::Res<MapView> view, eng::Res<eng::Time> time, eng::Res<abilities::Intel> intel,
    eng::Res<deathcam::DeathRecap> recap, eng::Res<modes::ModeState> mode,
    eng::Res<callouts::Pings> pings, eng::Local<PlaceName> place,
    eng::Query<const sim::Champion&> champions,
    eng::Query<const eng::Style&, eng::With<MapFrame>> frames,
    eng::Query<const eng::Visibility&, eng::With<MapPlaceLabel>> labels,
    eng::Query<const eng::Text&, const eng::TextColor&, eng::With<HudLocation>> location,
    eng::Query<const MapDot&, const eng::Style&, const eng::BackgroundColor&,
               const eng::BorderRadius&, const eng::Visibility&>
        dots,
    eng::Query<const eng::Style&, const eng::Visibility&, eng::With<MapNose>> noses,
    eng::Query<const MapZone&, const eng::Style&, const eng::BackgroundColor&> zones,
    eng::Query<const MapCore&, const eng::Style&, const eng::BackgroundColor&,
               const eng::Visibility&>
        cores,
    eng::Query<const MapPing&, const eng::Style&, const eng::BorderColor&, const eng::Visibility&>
        ping_marks,
    eng::Query<eng::Style&> styles, eng::Query<eng::BackgroundColor&> backgrounds,
    eng::Query<eng::BorderColor&> borders, eng::Query<eng::BorderRadius&> radii,
    eng::Query<eng::Visibility&> visibilities, eng::Query<eng::Text&> texts,
    eng::Query<eng::TextColor&> text_colours);

}  // namespace quillmere::minimap
