// The application: a world, its schedules and the plugins that filled them.
// update() runs one frame; run() hands the app to its runner (a frame loop
// that ends when an AppExit message is written).
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "eng/app/schedule.hpp"
#include "eng/app/schedule_label.hpp"
#include "eng/app/schedules.hpp"
#include "eng/app/state.hpp"
#include "eng/core/check.hpp"
#include "eng/ecs/messages.hpp"
#include "eng/ecs/type_key.hpp"
#include "eng/ecs/world.hpp"

namespace eng {

class App;

// A plugin adds resources, systems and other plugins in its build step.
class Plugin {
 public:
  virtual ~Plugin() = default;
  virtual void build(App& app) = 0;
};

// Ends the frame loop after the frame in which it is written.
struct AppExit {
  int code = 0;
};

class App {
 public:
  App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;
  App(App&&) = default;
  App& operator=(App&&) = default;

  World& world() { return *world_; }
  const World& world() const { return *world_; }

  // Builds the plugin at once. Adding the same plugin type twice is a fault.
  template <class P>
  App& add_plugin(P plugin) {
    static_assert(std::is_base_of_v<Plugin, P>);
    const bool fresh = plugins_.insert(type_key<P>()).second;
    if (!fresh) {
      const std::string message = "plugin added twice: " + std::string(type_name<P>());
      CHECK(false, message.c_str());
    }
    plugin.build(*this);
    return *this;
  }
  template <class... Ps>
  App& add_plugins(Ps... plugins) {
    (add_plugin(std::move(plugins)), ...);
    return *this;
  }
  template <class P>
  bool has_plugin() const {
    return plugins_.contains(type_key<P>());
  }

  SystemGroup add_systems(const ScheduleLabel& label, std::initializer_list<SystemSpec> specs) {
    return schedules().get_or_create(label).add(specs);
  }
  SystemGroup add_systems(const ScheduleLabel& label, SystemSpec spec) {
    return schedules().get_or_create(label).add(std::move(spec));
  }
  Schedule& schedule(const ScheduleLabel& label) { return schedules().get_or_create(label); }
  // The sets run one after another in the schedule (see Schedule::order_sets).
  App& order_sets(const ScheduleLabel& label, std::initializer_list<SystemSet> sets) {
    schedules().get_or_create(label).order_sets(sets);
    return *this;
  }

  template <class T>
  App& insert_resource(T value) {
    world_->insert_resource(std::move(value));
    return *this;
  }
  template <class T>
  App& init_resource() {
    world_->init_resource<T>();
    return *this;
  }

  // Registers Messages<T> and its per-frame aging in First.
  template <class T>
  App& add_message() {
    if (world_->has_resource<Messages<T>>()) return *this;
    world_->insert_resource(Messages<T>{});
    add_systems(First, system([](World& w) { w.resource_mut_quiet<Messages<T>>()->update(); },
                              "update_messages<" + std::string(type_name<T>()) + ">"));
    return *this;
  }

  // Registers state S starting at initial; its OnEnter runs in the first frame.
  template <class S>
  App& init_state(S initial = S{}) {
    if (world_->has_resource<State<S>>()) return *this;
    world_->insert_resource(State<S>{initial});
    world_->insert_resource(NextState<S>{});
    add_systems(StateTransition,
                system(detail::state_transition_system<S>(),
                       "apply_state_transition<" + std::string(type_name<S>()) + ">"));
    return *this;
  }

  // One frame: the start-up schedules first time only, then First,
  // PreUpdate, StateTransition, the FixedUpdate loop, Update, PostUpdate, Last.
  void update();
  // Hands the app to its runner; returns the exit code.
  int run();
  App& set_runner(std::function<int(App&)> runner) {
    runner_ = std::move(runner);
    return *this;
  }
  // The code of the first AppExit written, if any.
  std::optional<int> exit_code() const;

 private:
  Schedules& schedules() { return *world_->resource_mut_quiet<Schedules>(); }
  void run_fixed_loop();

  std::unique_ptr<World> world_;
  std::unordered_set<TypeKey> plugins_;
  std::function<int(App&)> runner_;
  bool started_ = false;
};

// The runner used when no plugin sets one: frames back to back until AppExit.
int run_until_exit(App& app);

}  // namespace eng
