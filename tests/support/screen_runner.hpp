// The whole game headless, from start-up: its own platform plugins, resources and every system
// set in the game's order, stepped at 1/64 s with scripted keyboard, gamepad and pointer input.
// For the screens and the menu system, which need the layout of the real trees.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/game_systems.hpp"
#include "app/run_app.hpp"
#include "arena/arena.hpp"
#include "eng/app/app.hpp"
#include "eng/app/state.hpp"
#include "eng/core/time.hpp"
#include "eng/input/input_event.hpp"
#include "eng/net/fake_room_socket.hpp"
#include "eng/ui/node.hpp"
#include "eng/ui/text.hpp"
#include "net/room_join.hpp"
#include "paint/paint_grid.hpp"
#include "profile/profile.hpp"
#include "shared/app_state.hpp"
#include "shared/game_rng.hpp"
#include "shared/menu_focus.hpp"
#include "shared/sfx_queue.hpp"
#include "ui/menu_button.hpp"

namespace quillmere::testing {

// A binary fraction, so held-time sums stay exact.
inline constexpr double SCREEN_FRAME = 1.0 / 64.0;
inline constexpr std::int32_t PAD = 7;

// The frame's clicks, counted before the sound set plays and empties the queue.
struct HeardClicks {
  std::size_t count = 0;
};

inline void count_clicks(eng::Res<audio::SfxQueue> sfx, eng::ResMut<HeardClicks> heard) {
  std::size_t n = 0;
  for (const audio::SfxRequest& r : sfx->requests) n += r.cue == audio::SoundCue::Click ? 1 : 0;
  if (n != 0) heard->count += n;
}

class ScreenRunner {
 public:
  explicit ScreenRunner(LaunchOptions options = {},
                        profile::Profile profile = profile::default_profile()) {
    app::add_platform(app_, options, app::Platform::Headless);
    app_.insert_resource(eng::TimeUpdateStrategy::manual(SCREEN_FRAME));
    app_.init_state<AppState>(AppState::Menu);
    arena::Arena arena = arena::build_arena_boxes();
    paint::PaintGrid grid = paint::paint_grid_new(arena);
    app::insert_game_resources(app_, std::move(options), std::move(arena), std::move(grid),
                               app::RunProfile{std::move(profile), {}});
    app_.insert_resource(GameRng{0x5EED1234u});
    // Rooms are joined on the in-process hub; a test that wants the real socket removes this.
    app_.insert_resource(net::RoomSocketOpener{
        [this](eng::RoomSocketConfig config) { return hub_.open(std::move(config)); }});
    app::register_game_systems(app_);
    app_.insert_resource(HeardClicks{});
    app_.add_systems(
        eng::Update,
        eng::system<count_clicks>().after(app::sets::SCREENS).before(app::sets::SOUND));
  }

  eng::World& world() { return app_.world(); }
  template <class T>
  T& resource() {
    return *app_.world().resource_mut_quiet<T>();
  }
  AppState state() { return resource<eng::State<AppState>>().current; }
  std::uint8_t focus() { return resource<ui::MenuFocus>().order; }

  // Clicks are counted per step.
  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      resource<HeardClicks>().count = 0;
      app_.update();
    }
  }
  std::size_t clicks() { return resource<HeardClicks>().count; }
  eng::FakeRoomHub& hub() { return hub_; }

  void send(eng::InputEvent event) {
    resource<eng::PendingInput>().events.push_back(std::move(event));
  }
  void key(eng::KeyCode key, bool pressed) { send(eng::KeyInput{key, pressed}); }
  // Presses for one frame, then releases before the next.
  void tap(std::initializer_list<eng::KeyCode> keys) {
    for (eng::KeyCode k : keys) key(k, true);
    step();
    for (eng::KeyCode k : keys) key(k, false);
  }
  void connect_pad(std::int32_t id = PAD) {
    send(eng::GamepadConnection{eng::GamepadInfo{id, "pad", {}, {}}, true});
  }
  void pad_button(eng::GamepadButton button, bool pressed, std::int32_t id = PAD) {
    send(eng::GamepadButtonInput{id, button, pressed});
  }
  void pad_axis(eng::GamepadAxis axis, float value, std::int32_t id = PAD) {
    send(eng::GamepadAxisInput{id, axis, value});
  }
  void pointer(glm::vec2 at, bool pressed) {
    send(eng::CursorMoved{at});
    send(eng::MouseButtonInput{eng::MouseButton::Left, pressed});
  }

  // The first menu button with this order, on screen.
  std::optional<eng::Entity> button(std::uint8_t order) {
    eng::Query<const ui::MenuButton&> buttons(world(), {});
    for (auto [entity, b] : buttons)
      if (b.order == order) return entity;
    return std::nullopt;
  }
  // The actions of the buttons on screen, by focus order.
  std::vector<ui::MenuAction> actions() {
    std::vector<std::pair<std::uint8_t, ui::MenuAction>> by_order;
    eng::Query<const ui::MenuButton&> buttons(world(), {});
    for (auto [entity, b] : buttons) by_order.emplace_back(b.order, b.action);
    std::sort(by_order.begin(), by_order.end());
    std::vector<ui::MenuAction> out;
    for (const auto& [order, action] : by_order) out.push_back(action);
    return out;
  }
  // Window pixels at the design size and a scale factor of 1.
  glm::vec2 centre(eng::Entity e) { return world().get<eng::ComputedNode>(e)->center(); }
  eng::PixelRect rect(eng::Entity e) { return world().get<eng::ComputedNode>(e)->rect(); }
  const eng::BackgroundColor& background(eng::Entity e) {
    return *world().get<eng::BackgroundColor>(e);
  }
  // The texts of every entity with marker M, in spawn order.
  template <class M>
  std::vector<std::string> texts() {
    std::vector<std::string> out;
    eng::Query<const eng::Text&, eng::With<M>> q(world(), {});
    for (auto [entity, text] : q) out.push_back(text.value);
    return out;
  }
  template <class M>
  std::size_t count() {
    return eng::Query<eng::With<M>>(world(), {}).count();
  }

 private:
  eng::FakeRoomHub hub_;
  eng::App app_;
};

}  // namespace quillmere::testing
