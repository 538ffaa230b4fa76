// The pings on screen: eight markers over the active pings (pinned to the screen's edge when
// their point is out of view), a ring and beam in the world at each, and the callout subtitles.
#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <string>

#include "callouts/pings.hpp"
#include "deathcam/deathcam_hud.hpp"
#include "eng/app/system_param.hpp"
#include "eng/ecs/commands.hpp"
#include "eng/ecs/mut.hpp"
#include "eng/ecs/query.hpp"
#include "eng/render/camera.hpp"
#include "eng/render/gizmos.hpp"
#include "eng/transform/transform.hpp"
#include "eng/transform/visibility.hpp"
#include "eng/ui/node.hpp"
#include "eng/ui/text.hpp"
#include "eng/window/window.hpp"
#include "shared/main_camera.hpp"
#include "sim/champion.hpp"
#include "ui/edge_pin.hpp"
#include "ui/mode_hud.hpp"

namespace quillmere::callouts {

inline constexpr std::uint32_t PING_MARKERS = 8;
// The subtitles' top-left corner and font size.
inline constexpr glm::vec2 SUBTITLES_AT{18.0f, 126.0f};
inline constexpr float SUBTITLES_SIZE = 17.0f;

// Marker i shows the i-th active ping.
struct HudPing {
  std::uint32_t index = 0;
};
struct HudPingLabel {
  std::uint32_t index = 0;
};
// The hollow diamond under a marker's label, tinted with the kind's colour.
struct HudPingDiamond {
  std::uint32_t index = 0;
};
struct HudSubtitles {};

// "{label}  {place}\n{metres} m", the distance in whole metres.
std::string ping_label_text(const PingRecord& ping, float distance);

// The callout lines' texts, oldest first, one a line.
std::string subtitle_text(const Pings& pings);

// On entering Match: the markers, hidden, and the empty subtitles.
void spawn_callout_hud(eng::Commands cmd);

// Post-update in Match, before transforms are propagated, in this order.
// Marker i over the i-th active ping; all hidden without the main camera. A marker pinned to the
// edge keeps clear of the HUD's panels as the last layout placed them; one that would overlap
// the killer's marker (placed before) or an earlier ping's moves up or down out of its way.
void place_ping_markers(
    eng::Res<Pings> pings, eng::Res<eng::UiScale> ui_scale,
    eng::Option<eng::Res<eng::Window>> window,
    eng::Query<const eng::Projection&, const eng::GlobalTransform&, eng::With<render::MainCamera>>
        cameras,
    eng::Query<const HudPing&, eng::Mut<eng::Style>, eng::Mut<eng::Visibility>> markers,
    eng::Query<const eng::Style&, const eng::Visibility&, eng::With<deathcam::HudKiller>> killer,
    eng::Query<const eng::Style&, const eng::Visibility&, eng::With<ui::HudZoneMarker>> zones,
    ui::KeepOutPanels panels);
// A ring and a beam in the world at each ping a marker shows, in the markers' order.
void draw_ping_marks(
    eng::Res<Pings> pings,
    eng::Query<const eng::Projection&, const eng::GlobalTransform&, eng::With<render::MainCamera>>
        cameras,
    eng::Query<const HudPing&> markers, eng::Option<eng::ResMut<eng::Gizmos>> gizmos);
void tint_ping_diamonds(eng::Res<Pings> pings,
                        eng::Query<const HudPingDiamond&, eng::Mut<eng::BorderColor>> diamonds);
// Distances are measured from the local champion, or from the main camera when there is none.
void update_ping_labels(
    eng::Res<Pings> pings, eng::Query<const sim::Champion&> champions,
    eng::Query<const eng::Projection&, const eng::GlobalTransform&, eng::With<render::MainCamera>>
        cameras,
    eng::Query<const HudPingLabel&, eng::Mut<eng::Text>, eng::Mut<eng::TextColor>> labels);
void update_callout_subtitles(eng::Res<Pings> pings,
                              eng::Query<eng::Mut<eng::Text>, eng::With<HudSubtitles>> subtitles);

}  // namespace quillmere::callouts
