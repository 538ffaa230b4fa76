// The deathcam on screen while the local champion is down: the recap panel (killer, weapon,
// distance, place, the killer's health, the damage lines and a hint), a marker over the killer
// and, for the first seconds, a line in the world from the fall to the killer.
#pragma once

#include <string>
#include <string_view>

#include "deathcam/death_recap.hpp"
#include "eng/app/system_param.hpp"
#include "eng/core/time.hpp"
#include "eng/ecs/commands.hpp"
#include "eng/render/camera.hpp"
#include "eng/render/gizmos.hpp"
#include "eng/transform/transform.hpp"
#include "eng/transform/visibility.hpp"
#include "eng/ui/node.hpp"
#include "eng/ui/text.hpp"
#include "eng/window/window.hpp"
#include "input/input_device.hpp"
#include "profile/profile.hpp"
#include "shared/main_camera.hpp"
#include "sim/champion.hpp"
#include "ui/hud_common.hpp"
#include "ui/hud_layout.hpp"

namespace quillmere::deathcam {

struct HudRecap {};
struct HudRecapHeadline {};
struct HudRecapHealth {};
struct HudRecapDetail {};
struct HudRecapHint {};
struct HudKiller {};

// The line from the fall to the killer is drawn while the time down is below this.
inline constexpr float KILLER_LINE_SECONDS = 2.5f;

// "{ping} to call them out   |   Next life: {loadout}  {change}" in the device's words.
std::string deathcam_hint(input::InputDevice device, std::string_view loadout_name);

// "KILLER\n{metres} m".
std::string killer_marker_text(float distance);

// The killer's health to show: its own while it is found (0 once it is down), else the health
// stored at the knock-out.
float shown_killer_health(const sim::Champion* killer, float stored_health);

// Counts the time down while knocked out; once up again the recap is cleared.
void step_recap_clock(DeathRecap& recap, bool knocked_out, float dt);

// On entering Match: the panel and the killer marker, both hidden.
void spawn_deathcam_hud(eng::Commands cmd);

// Post-update in Match, before transforms are propagated; does nothing without a local champion.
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
    eng::Query<eng::Visibility&> visibilities, eng::Option<eng::ResMut<eng::Gizmos>> gizmos);

}  // namespace quillmere::deathcam
