// Special meter, blind, scramble and enemy markers.
#include "ui/hud_status.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "catalogue/catalogue.hpp"
#include "catalogue/perk_catalogue.hpp"
#include "sim/local_champion.hpp"
#include "ui/element_writes.hpp"
#include "ui/hud_common.hpp"

namespace quillmere::ui {
namespace {

// Turns the local champion's state into overlay text, widths, opacity and marker places. Helpers
// hold the rules and work on plain values; the update_ systems below find the local champion, call
// them and write the result to the HUD elements. Markers take the longest path: gather the
// champions, filter them by what the local team may see, project them to the screen, then convert
// to layout units.
constexpr float BLIND_FADE_SECONDS = 1.2f;
constexpr float BLIND_MOST = 0.97f;
constexpr float SENSE_RANGE = 14.0f;
constexpr float SENSE_SPEED = 1.0f;
// The marker sits this far above the feet, and is 14 px across.
constexpr float MARKER_HEIGHT = 1.0f;
constexpr float MARKER_HALF = 7.0f;

std::string_view key_hint(input::InputDevice device) {
  switch (device) {
    case input::InputDevice::KeyboardMouse:
      return "[Q]";
    case input::InputDevice::Gamepad:
      return "[LB]";
    case input::InputDevice::Touch:
      // Touch leaves the switch for the empty hint below, so a full meter's label then ends after
      // READY and two spaces.
      break;
  }
  return "";
}

// The sine runs through a cycle in 2π/18, about 0.35 s. Comparing with -0.2 rather than 0 keeps
// the text lit for about 56% of it, slightly longer than it is dark.
std::string scramble_text(const sim::Champion& champion, double elapsed) {
  if (champion.emp > 0.0f && std::sin(18.0 * elapsed) > -0.2) return "// SIGNAL SCRAMBLED //";
  return "";
}

bool revealed(const sim::Champion& local, const sim::Champion& enemy,
              const abilities::Intel& intel) {
  using catalogue::PerkFlag;
  // A mark or the team's reveal is enough by itself, at any distance. The mask keeps the team
  // index at 0 or 1.
  if (enemy.marked > 0.0f || intel.reveal[local.team & 1u] > 0.0f) return true;
  // Only ground speed counts: an enemy moving straight up or down has speed 0 here and is not
  // sensed.
  const float speed = std::hypot(enemy.velocity.x, enemy.velocity.z);
  return catalogue::has_perk_flag(local.stats.perks.flags, PerkFlag::SenseNearby) &&
         glm::distance(local.position, enemy.position) < SENSE_RANGE && speed > SENSE_SPEED &&
         !enemy.swimming;
}

// Unrevealable overrules every way of being revealed, even a direct mark, because it is tested
// alongside revealed() and not inside it.
bool may_be_marked(const sim::Champion& local, const sim::Champion& enemy,
                   const abilities::Intel& intel) {
  return enemy.team != local.team && !enemy.knocked_out &&
         !catalogue::has_perk_flag(enemy.stats.perks.flags, catalogue::PerkFlag::Unrevealable) &&
         revealed(local, enemy, intel);
}

}  // namespace

std::string special_label_text(const sim::Champion& c, input::InputDevice device) {
  // The remainder keeps the lookup inside the table whatever number the champion carries.
  const std::string_view name = catalogue::special_def(c.special % catalogue::SPECIALS.size()).name;
  // Tested before the general running case, since this special is counted in shots and not in
  // seconds.
  if (c.active_special == static_cast<std::uint8_t>(catalogue::SpecialKind::Cannon))
    return fmt::format("{}: {} shots left", name, c.special_charges);
  if (c.active_special == sim::NO_SPECIAL) {
    if (c.meter >= 1.0f) return fmt::format("{}  READY  {}", name, key_hint(device));
    // Rounding can show 100% just before READY: a meter of 0.996 is still below 1 but prints as
    // 100%.
    return fmt::format("{}  {:.0f}%", name, c.meter * 100.0f);
  }
  // Rounded up, so 2.1 s left reads 3s and the label does not show 0s while time remains.
  return fmt::format("{}: {}s", name, saturating_u32(std::ceil(c.special_left)));
}

// 0.6 s left gives 0.5. The cap holds until about 1.16 s are left (0.97 × 1.2), and a negative
// time gives 0.
float blind_alpha(float blind_seconds) {
  return std::min(std::max(blind_seconds / BLIND_FADE_SECONDS, 0.0f), BLIND_MOST);
}

std::vector<std::optional<glm::vec2>> enemy_marker_places(
    std::size_t markers, const sim::Champion& local, const std::vector<const sim::Champion*>& all,
    const abilities::Intel& intel, float ui_scale, const ViewportProjection& project) {
  std::vector<std::optional<glm::vec2>> places(markers);
  // While scrambled, nobody is marked.
  if (local.emp > 0.0f) return places;
  // The cursor lives outside the loop over markers, so no champion gets two markers. With A out of
  // view and B and C in view, two markers take B and C; a third would stay empty.
  std::size_t cursor = 0;
  for (std::optional<glm::vec2>& place : places) {
    while (cursor < all.size() && !place) {
      const sim::Champion& enemy = *all[cursor++];
      if (!may_be_marked(local, enemy, intel)) continue;
      const auto at = project(enemy.position + glm::vec3(0.0f, MARKER_HEIGHT, 0.0f));
      // The projection is in window pixels, so it is divided by the scale before the half size,
      // already in layout units, comes off. At scale 2, (200, 100) becomes (93, 43).
      if (at) place = *at / ui_scale - glm::vec2(MARKER_HALF);
    }
  }
  return places;
}

void update_special_label(eng::Res<input::InputDevice> device,
                          eng::Query<const sim::Champion&> champions,
                          TextOf<HudSpecialLabel> label) {
  if (const sim::Champion* local = sim::local_champion(champions))
    set_single(label, eng::Text{special_label_text(*local, *device)});
}

void update_special_bar(eng::Query<const sim::Champion&> champions, StyleOf<HudSpecialBar> bar) {
  if (const sim::Champion* local = sim::local_champion(champions))
    set_single_width(bar, local->meter * 100.0f);
}

void update_blind_flash(eng::Query<const sim::Champion&> champions,
                        eng::Query<eng::Mut<eng::BackgroundColor>, eng::With<HudBlind>> blind) {
  if (const sim::Champion* local = sim::local_champion(champions))
    set_single(blind, eng::BackgroundColor{
                          eng::Color::srgb(1.0f, 1.0f, 1.0f, blind_alpha(local->blinded))});
}

void update_scramble_warning(eng::Res<eng::Time> time, eng::Query<const sim::Champion&> champions,
                             TextOf<HudScramble> scramble) {
  if (const sim::Champion* local = sim::local_champion(champions))
    set_single(scramble, eng::Text{scramble_text(*local, time->elapsed_secs())});
}

void update_enemy_markers(
    eng::Res<abilities::Intel> intel, eng::Res<eng::UiScale> ui_scale,
    eng::Option<eng::Res<eng::Window>> window, eng::Query<const sim::Champion&> champions,
    eng::Query<const eng::Projection&, const eng::GlobalTransform&, eng::With<render::MainCamera>>
        cameras,
    eng::Query<eng::Mut<eng::Style>, eng::Mut<eng::Visibility>, eng::With<HudMarker>> markers) {
  const sim::Champion* local = sim::local_champion(champions);
  if (local == nullptr) return;
  std::vector<const sim::Champion*> all;
  for (auto [entity, champion] : champions) all.push_back(&champion);
  const auto camera = cameras.single();
  // Without exactly one main camera, or without a window, nothing projects, so every marker gets
  // no place and is hidden below.
  const ViewportProjection project = [&](glm::vec3 point) -> std::optional<glm::vec2> {
    if (!camera || !window) return std::nullopt;
    const auto& [entity, projection, transform] = *camera;
    return eng::world_to_viewport(projection, transform, window->size(), point);
  };
  const std::vector<std::optional<glm::vec2>> places =
      enemy_marker_places(markers.count(), *local, all, *intel, ui_scale->value, project);
  // The places were sized by markers.count(), so this index stays in range as long as the loop
  // visits the same markers.
  std::size_t i = 0;
  for (auto [entity, style, visibility] : markers) {
    const std::optional<glm::vec2>& place = places[i++];
    // A marker without a place keeps its old position and is only hidden.
    if (place) set_place(style, *place);
    visibility.set_if_changed(shown_or_hidden(place.has_value()));
  }
}

}  // namespace quillmere::ui
