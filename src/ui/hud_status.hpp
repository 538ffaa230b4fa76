// The HUD's special meter and the status overlays on the local champion: the meter's label and
// fill, the blind flash, the scramble warning, and the markers on revealed enemies.
#pragma once

#include <cstddef>
#include <functional>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <optional>
#include <string>
#include <vector>

#include "abilities/intel.hpp"
#include "eng/app/system_param.hpp"
#include "eng/core/time.hpp"
#include "eng/ecs/mut.hpp"
#include "eng/render/camera.hpp"
#include "eng/transform/transform.hpp"
#include "eng/transform/visibility.hpp"
#include "eng/ui/node.hpp"
#include "eng/ui/style.hpp"
#include "eng/window/window.hpp"
#include "input/input_device.hpp"
#include "shared/main_camera.hpp"
#include "sim/champion.hpp"
#include "ui/element_writes.hpp"
#include "ui/hud_layout.hpp"

namespace quillmere::ui {

// "{name}: {n} shots left" for the rocket special, "{name}: {s}s" for another running special,
// otherwise the meter: "{name}  READY  {key}" when full, else "{name}  {percent}%".
std::string special_label_text(const sim::Champion& champion, input::InputDevice device);

// The white flash: fades out over the last 1.2 s of a blind, never quite opaque.
float blind_alpha(float blind_seconds);

// Where a world point lands in the main camera's viewport, in logical window pixels; none when
// the camera cannot see it.
using ViewportProjection = std::function<std::optional<glm::vec2>(glm::vec3)>;

// One entry per marker, in marker order: the marker's left and top in layout units, or none to
// hide it. Champions are walked once, in order, by a cursor that all markers share.
std::vector<std::optional<glm::vec2>> enemy_marker_places(
    std::size_t markers, const sim::Champion& local, const std::vector<const sim::Champion*>& all,
    const abilities::Intel& intel, float ui_scale, const ViewportProjection& project);

// Post-update in Match, one system per element; each changes nothing without a local champion
// and writes an element only when its value changes.
void update_special_label(eng::Res<input::InputDevice> device,
                          eng::Query<const sim::Champion&> champions,
                          TextOf<HudSpecialLabel> label);
// The meter's fill, not clamped.
void update_special_bar(eng::Query<const sim::Champion&> champions, StyleOf<HudSpecialBar> bar);
void update_blind_flash(eng::Query<const sim::Champion&> champions,
                        eng::Query<eng::Mut<eng::BackgroundColor>, eng::With<HudBlind>> blind);
// Blinks by the frame clock while the local champion is scrambled.
void update_scramble_warning(eng::Res<eng::Time> time, eng::Query<const sim::Champion&> champions,
                             TextOf<HudScramble> scramble);
// Each marker over the enemy enemy_marker_places gives it, as the main camera sees it; hidden
// without one.
void update_enemy_markers(
    eng::Res<abilities::Intel> intel, eng::Res<eng::UiScale> ui_scale,
    eng::Option<eng::Res<eng::Window>> window, eng::Query<const sim::Champion&> champions,
    eng::Query<const eng::Projection&, const eng::GlobalTransform&, eng::With<render::MainCamera>>
        cameras,
    eng::Query<eng::Mut<eng::Style>, eng::Mut<eng::Visibility>, eng::With<HudMarker>> markers);

}  // namespace quillmere::ui
