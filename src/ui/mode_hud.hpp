// The mode's HUD: the score line at the top of the screen, a pill per zone beneath it coloured by
// the zone's owner, and a marker per zone floating over it in the 3-D view.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <optional>
#include <string>

#include "eng/app/system_param.hpp"
#include "eng/ecs/commands.hpp"
#include "eng/ecs/mut.hpp"
#include "eng/ecs/query.hpp"
#include "eng/render/camera.hpp"
#include "eng/transform/transform.hpp"
#include "eng/transform/visibility.hpp"
#include "eng/ui/color.hpp"
#include "eng/ui/node.hpp"
#include "eng/ui/style.hpp"
#include "eng/ui/text.hpp"
#include "modes/mode_state.hpp"
#include "shared/main_camera.hpp"

namespace quillmere::ui {

// The score line's text.
struct HudScore {};
// A zone's pill in the row under the score line; `index` is its place in ModeState's zones.
struct HudZonePill {
  std::uint64_t index = 0;
};
// A zone's marker over the 3-D view.
struct HudZoneMarker {
  std::uint64_t index = 0;
};

inline constexpr float HUD_TOP = 68.0f;      // px
inline constexpr float MARKER_SIZE = 24.0f;  // px, a circle
inline constexpr float MARKER_LIFT = 3.2f;   // m over the zone centre
inline constexpr float PILL_OWNED_ALPHA = 0.95f;
inline constexpr float MARKER_OWNED_ALPHA = 0.9f;

// "{mode}   {score 0}  -  {score 1}   First to {target}", or the mode's name alone without a
// target; scores as whole numbers.
std::string mode_score_text(const modes::ModeState& state);

// The owner's team colour at `owned_alpha`, or black at 0.55 for a zone nobody owns.
eng::Color zone_owner_colour(std::optional<std::uint8_t> owner, float owned_alpha);

// Top-left of the zone's marker in UI px, centred on the point 3.2 m over the zone as the camera
// sees it in a viewport of logical window pixels; none when the point is behind the camera or
// outside its view.
std::optional<glm::vec2> zone_marker_position(const eng::Projection& projection,
                                              const eng::GlobalTransform& camera,
                                              glm::vec2 viewport, const modes::Zone& zone,
                                              float ui_scale);

// On entering a match, after the mode state is rebuilt: the score line, the zone pills and the
// zone markers (hidden until first placed).
void spawn_mode_hud(eng::Commands commands, eng::Res<modes::ModeState> state);

// The camera the zone markers are placed for; each refresher below works only in a frame with
// exactly one.
using MainCameraView = eng::Query<const eng::Projection&, const eng::GlobalTransform&,
                                  eng::With<eng::Camera3d>, eng::With<render::MainCamera>>;

// Every match frame, in this order: the score line, the markers' owner colours, the markers
// placed where the camera sees their zones (hidden when it does not), the pills' owner colours.
// Each writes only what changed.
void show_mode_score(eng::Res<modes::ModeState> state, MainCameraView cameras,
                     eng::Query<eng::Mut<eng::Text>, eng::With<HudScore>> score_lines);
void colour_zone_markers(eng::Res<modes::ModeState> state, MainCameraView cameras,
                         eng::Query<const HudZoneMarker&, eng::Mut<eng::BackgroundColor>> markers);
void place_zone_markers(
    eng::Res<modes::ModeState> state, eng::Res<eng::UiScale> scale,
    eng::Res<eng::UiSurface> surface, MainCameraView cameras,
    eng::Query<const HudZoneMarker&, eng::Mut<eng::Style>, eng::Mut<eng::Visibility>> markers);
void colour_zone_pills(eng::Res<modes::ModeState> state, MainCameraView cameras,
                       eng::Query<const HudZonePill&, eng::Mut<eng::BackgroundColor>> pills);

}  // namespace quillmere::ui
