// A small world for the HUD's refreshers: the resources they read at their start values, one
// window of 1280 x 720, the HUD tree spawned on the first step, and the refreshers of the main
// HUD, the status overlays and the touch layer every step, in the game's order, followed by a
// probe that counts the HUD components written in that step.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "abilities/intel.hpp"
#include "eng/app/app.hpp"
#include "eng/core/time.hpp"
#include "eng/ecs/query.hpp"
#include "eng/transform/visibility.hpp"
#include "eng/ui/node.hpp"
#include "eng/ui/text.hpp"
#include "eng/window/window.hpp"
#include "input/input_device.hpp"
#include "modes/mode_state.hpp"
#include "paint/paint_grid.hpp"
#include "shared/touch_controls.hpp"
#include "sim/champion.hpp"
#include "sim/match_clock.hpp"
#include "ui/hud_layout.hpp"
#include "ui/hud_refresh.hpp"
#include "ui/hud_status.hpp"
#include "ui/kill_feed.hpp"
#include "ui/touch_overlay.hpp"
#include "weapons/hit_marker.hpp"

namespace quillmere::testing {

// Components the refreshers wrote in the last step.
struct HudWrites {
  // Holds the last step's figure only: the probe assigns it rather than adding to it, so a test
  // that wants a total over several steps must sum writes() after each one.
  std::size_t count = 0;
};

// Each query filters on one component type, and the sum is over components, not entities: an
// entity whose Text and Style both changed adds 2, while one whose Style alone changed adds 1. A
// component type without a query here is not counted.
inline void count_hud_writes(eng::Query<eng::Changed<eng::Text>> texts,
                             eng::Query<eng::Changed<eng::Style>> styles,
                             eng::Query<eng::Changed<eng::Visibility>> visibilities,
                             eng::Query<eng::Changed<eng::BackgroundColor>> backgrounds,
                             eng::Query<eng::Changed<eng::BorderColor>> borders,
                             eng::Query<eng::Changed<eng::TextColor>> text_colours,
                             eng::Query<eng::Changed<eng::BackgroundGradient>> gradients,
                             eng::ResMut<HudWrites> writes) {
  writes->count = texts.count() + styles.count() + visibilities.count() + backgrounds.count() +
                  borders.count() + text_colours.count() + gradients.count();
}

class HudWorld {
 public:
  HudWorld() {
    // No time plugin is added to this app, so step() sets the clock by hand before each update.
    app_.insert_resource(eng::Time{});
    app_.init_resource<sim::MatchClock>();
    app_.init_resource<paint::PaintGrid>();
    app_.init_resource<weapons::HitMarker>();
    app_.init_resource<TouchControls>();
    app_.init_resource<modes::ModeState>();
    app_.init_resource<ui::KillFeed>();
    app_.init_resource<abilities::Intel>();
    app_.init_resource<input::InputDevice>();
    app_.init_resource<eng::UiScale>();
    // The probe takes this as a mutable resource, so it has to exist before the first update.
    app_.init_resource<HudWrites>();
    eng::Window window;
    window.physical_width = 1280;
    window.physical_height = 720;
    app_.insert_resource(window);
    app_.add_systems(eng::Startup, {eng::system<ui::spawn_hud>()});
    // The probe stands last so that it sees what the refreshers before it wrote in the same step.
    // A new refresher belongs above it, at its place in the game's order.
    app_.add_systems(eng::Update, {
                                      eng::system<ui::update_hud_clock>(),
                                      eng::system<ui::update_team_fills>(),
                                      eng::system<ui::update_champion_bars>(),
                                      eng::system<ui::update_vignette>(),
                                      eng::system<ui::update_weapons_line>(),
                                      eng::system<ui::update_hit_feedback>(),
                                      eng::system<ui::update_damage_number>(),
                                      eng::system<ui::update_ink_warning>(),
                                      eng::system<ui::update_centre_text>(),
                                      eng::system<ui::tick_kill_feed>(),
                                      eng::system<ui::update_banner>(),
                                      eng::system<ui::update_feed_line>(),
                                      eng::system<ui::update_touch_layer>(),
                                      eng::system<ui::update_special_label>(),
                                      eng::system<ui::update_special_bar>(),
                                      eng::system<ui::update_blind_flash>(),
                                      eng::system<ui::update_scramble_warning>(),
                                      eng::system<ui::update_enemy_markers>(),
                                      eng::system<ui::update_touch_discs>(),
                                      eng::system<ui::update_touch_stick>(),
                                      eng::system<ui::update_touch_hints>(),
                                      eng::system<ui::update_touch_labels>(),
                                      eng::system<count_hud_writes>(),
                                  });
  }

  eng::World& world() { return app_.world(); }
  template <class T>
  T& resource() {
    // T must already be in the world, because the pointer is dereferenced without a check. The
    // constructor inserts what the refreshers use; a test adds anything else through world()
    // first.
    return *app_.world().resource_mut_quiet<T>();
  }

  // One frame of `dt` seconds ending at `elapsed` on the frame clock.
  void step(float dt = 1.0f / 64.0f, std::optional<double> elapsed = std::nullopt) {
    // The clock is written before the update, so the systems of this frame already see its end
    // time.
    eng::Time& time = resource<eng::Time>();
    time.virt.delta = dt;
    // An explicit `elapsed` replaces the clock and leaves the delta as given: step(0.5f, 10.0)
    // runs a frame of 0.5 s at 10 s, whatever the clock read before. Without it the clock adds up,
    // and as 1/64 is exact in binary, 64 default steps from 0 end at exactly 1.0.
    time.virt.elapsed = elapsed ? *elapsed : time.virt.elapsed + dt;
    app_.update();
  }
  std::size_t writes() { return resource<HudWrites>().count; }

  eng::Entity spawn_champion(sim::Champion champion) { return world().spawn(std::move(champion)); }
  // The entity must be alive and carry a Champion, as one returned by spawn_champion does.
  sim::Champion& champion(eng::Entity e) { return *world().get_mut<sim::Champion>(e); }

  // The one entity with marker M; the tree is there from the first step on.
  template <class M>
  eng::Entity single() {
    // The query result is empty unless there is one match to return, so a call before the first
    // step, when the tree is not yet spawned, ends in the throw below.
    const auto item = eng::Query<eng::With<M>>(world(), {}).single();
    if (!item) throw std::logic_error("no single HUD element with that marker");
    return std::get<0>(*item);
  }
  template <class M>
  std::string text() {
    // Returned by value, so a text kept from before a step can be compared with the one after it.
    // The marked entity must itself carry the Text.
    return world().get<eng::Text>(single<M>())->value;
  }
  template <class M>
  const eng::Style& style() {
    // Unlike text(), this refers to the component in the world; copy it to compare styles across a
    // step.
    return *world().get<eng::Style>(single<M>());
  }
  template <class M>
  eng::Visibility visibility() {
    return *world().get<eng::Visibility>(single<M>());
  }
  template <class M>
  eng::Color background() {
    return world().get<eng::BackgroundColor>(single<M>())->color;
  }

 private:
  eng::App app_;
};

// A local champion at full health and ink, its secondary ready.
inline sim::Champion local_champion() {
  // Health and ink keep the Champion's own defaults. A test changes what it needs on the returned
  // value before spawning it, or later through HudWorld::champion().
  sim::Champion c;
  c.controller = Controller::local();
  // Set by hand because no loadout is applied here to fill in the stats.
  c.stats.secondary.ink_cost = 40.0f;
  return c;
}

}  // namespace quillmere::testing
