// The deathcam on screen while the local champion is down: the recap panel (killer, weapon,
// distance, place, the killer's health, the damage lines and a hint), a marker over the killer
// and, for the first seconds, a line in the world from the fall to the killer.
#pragma once

#include <string>
#include <string_view>

#include "eng/app/system_param.hpp"
#include "eng/core/time.hpp"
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
#include "input/input_device.hpp"
#include "profile/profile.hpp"
#include "shared/death_recap.hpp"
#include "shared/main_camera.hpp"
#include "shared/map_view.hpp"
#include "sim/champion.hpp"
#include "ui/edge_pin.hpp"
#include "ui/hud_layout.hpp"

namespace quillmere::deathcam {

struct HudRecap {};
// The panel's dark box inside the full-width root.
struct HudRecapPanel {};
struct HudRecapHeadline {};
struct HudRecapHealth {};
struct HudRecapDetail {};
struct HudRecapHint {};
struct HudKiller {};

// The line from the fall to the killer is drawn while the time down is below this.
inline constexpr float KILLER_LINE_SECONDS = 2.5f;

// "{ping} to call them out   |   Next life: {loadout}  {change}" in the device's words.
std::string deathcam_hint(input::InputDevice device, std::string_view loadout_name);

// Where the killer marker placed with this style stands on screen, in layout units.
ui::ScreenRect killer_marker_rect(const eng::Style& marker);

// "KILLER\n{metres} m".
std::string killer_marker_text(float distance);

// The killer's health to show: its own while it is found (0 once it is down), else the health
// stored at the knock-out.
float shown_killer_health(const sim::Champion* killer, float stored_health);

// Where the line from `from` toward the killer's chest meets the killer's body, so it never runs
// through it; the chest itself when it misses the body (a killer swimming low).
glm::vec3 killer_line_end(glm::vec3 from, const sim::Champion& killer);

// Counts the time down while knocked out; once up again the recap is cleared.
void step_recap_clock(DeathRecap& recap, bool knocked_out, float dt);

// On entering Match: the panel and the killer marker, both hidden.
void spawn_deathcam_hud(eng::Commands cmd);

// Post-update in Match, before transforms are propagated, in this order; each does nothing
// without a local champion, and the ones after the clock read the recap it moved on.
// The crosshair is hidden while down, and while the big map is up, which the HUD draws over.
void show_crosshair_while_up(
    eng::Query<const sim::Champion&> champions, eng::Option<eng::Res<minimap::MapView>> map,
    eng::Query<eng::Mut<eng::Visibility>, eng::With<ui::HudCrosshair>> crosshair);
// Up with nothing to clear, the recap stays unmarked.
void step_deathcam_clock(eng::Res<eng::Time> time, eng::Query<const sim::Champion&> champions,
                         eng::ResMut<DeathRecap> recap);
void show_recap_panel(eng::Query<const sim::Champion&> champions, eng::Res<DeathRecap> recap,
                      eng::Query<eng::Mut<eng::Visibility>, eng::With<HudRecap>> panel);
void update_recap_headline(
    eng::Query<const sim::Champion&> champions, eng::Res<DeathRecap> recap,
    eng::Query<eng::Mut<eng::Text>, eng::Mut<eng::TextColor>, eng::With<HudRecapHeadline>>
        headline);
void update_recap_detail(eng::Query<const sim::Champion&> champions, eng::Res<DeathRecap> recap,
                         eng::Query<eng::Mut<eng::Text>, eng::With<HudRecapDetail>> detail);
void update_recap_hint(eng::Query<const sim::Champion&> champions, eng::Res<DeathRecap> recap,
                       eng::Res<input::InputDevice> device, eng::Res<profile::Profile> profile,
                       eng::Query<eng::Mut<eng::Text>, eng::With<HudRecapHint>> hint);
void update_recap_health(
    eng::Query<const sim::Champion&> champions, eng::Res<DeathRecap> recap,
    eng::Query<eng::Mut<eng::Style>, eng::Mut<eng::BackgroundColor>, eng::With<HudRecapHealth>>
        health);
// For the first seconds down, while the killer is up, from the fall to the killer's body.
void draw_killer_line(eng::Query<const sim::Champion&> champions, eng::Res<DeathRecap> recap,
                      eng::Option<eng::ResMut<eng::Gizmos>> gizmos);
// Post-update, after the layout: the world's marks (the killer line, the pings' rings and beams)
// are not drawn under the recap panel as this frame lays it out, so none shows through it.
void cover_marks_under_recap(eng::Query<const eng::ComputedNode&, eng::With<HudRecapPanel>> panel,
                             eng::Option<eng::ResMut<eng::Gizmos>> gizmos);
// Over the killer while it is up and the main camera is there; hidden otherwise. Pinned to the
// edge, it keeps clear of the HUD's panels.
void place_killer_marker(
    eng::Query<const sim::Champion&> champions, eng::Res<DeathRecap> recap,
    eng::Option<eng::Res<eng::Window>> window, eng::Res<eng::UiScale> ui_scale,
    eng::Query<const eng::Projection&, const eng::GlobalTransform&, eng::With<render::MainCamera>>
        cameras,
    eng::Query<eng::Mut<eng::Style>, eng::Mut<eng::Visibility>, eng::Mut<eng::Text>,
               eng::With<HudKiller>>
        marker,
    ui::KeepOutPanels panels);

}  // namespace quillmere::deathcam
