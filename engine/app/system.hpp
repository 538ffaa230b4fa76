// Systems: plain functions run by a schedule. The parameters are deduced from
// the function's signature (see system_param.hpp); a function taking only
// `World&` is an exclusive system with the whole world to itself.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "eng/app/param_bundle.hpp"
#include "eng/app/system_param.hpp"
#include "eng/ecs/world.hpp"

namespace eng {

class System {
 public:
  explicit System(std::string name) : name_(std::move(name)) {}
  virtual ~System() = default;
  System(const System&) = delete;
  System& operator=(const System&) = delete;

  // Fetches the parameters, runs, then applies the system's commands.
  virtual void run(World& world) = 0;
  const std::string& name() const { return name_; }
  const SystemAccess& access() const { return access_; }
  // Keeps the last run within MAX_CHANGE_AGE of now (see World::check_change_ticks).
  void clamp_last_run(Tick now) { last_run_ = clamp_change_tick(last_run_, now); }

 protected:
  std::string name_;
  SystemAccess access_;
  Tick last_run_ = 0;
};

namespace detail {

template <class F>
struct FunctionTraits : FunctionTraits<decltype(&F::operator())> {};
template <class R, class... Args>
struct FunctionTraits<R (*)(Args...)> {
  using Params = std::tuple<Args...>;
};
template <class R, class... Args>
struct FunctionTraits<R(Args...)> {
  using Params = std::tuple<Args...>;
};
template <class C, class R, class... Args>
struct FunctionTraits<R (C::*)(Args...) const> {
  using Params = std::tuple<Args...>;
};
template <class C, class R, class... Args>
struct FunctionTraits<R (C::*)(Args...)> {
  using Params = std::tuple<Args...>;
};

template <class F, class ParamTuple>
class FunctionSystem;

template <class F, class... Params>
class FunctionSystem<F, std::tuple<Params...>> final : public System {
  static_assert((!std::is_reference_v<Params> && ...),
                "system parameters are taken by value (Res<T>, Query<...>, Commands, ...)");

 public:
  FunctionSystem(F fn, std::string name) : System(std::move(name)), fn_(std::move(fn)) {
    (ParamTraits<Params>::access(access_), ...);
  }

  void run(World& world) override {
    const Tick this_run = world.increment_change_tick();
    const SystemMeta meta{name_, ChangeWindow{last_run_, this_run}};
    world.set_last_run_tick(last_run_);
    call(world, meta, std::index_sequence_for<Params...>{});
    last_run_ = this_run;
    apply(world, std::index_sequence_for<Params...>{});
  }

 private:
  template <std::size_t... I>
  void call(World& world, const SystemMeta& meta, std::index_sequence<I...>) {
    fn_(ParamTraits<Params>::fetch(world, std::get<I>(states_), meta)...);
  }
  template <std::size_t... I>
  void apply(World& world, std::index_sequence<I...>) {
    (ParamTraits<Params>::apply(world, std::get<I>(states_)), ...);
  }

  F fn_;
  std::tuple<typename ParamTraits<Params>::State...> states_;
};

template <class F>
class ExclusiveSystem final : public System {
 public:
  ExclusiveSystem(F fn, std::string name) : System(std::move(name)), fn_(std::move(fn)) {
    access_.exclusive = true;
  }
  void run(World& world) override {
    const Tick this_run = world.increment_change_tick();
    world.set_last_run_tick(last_run_);
    fn_(world);
    // Its own writes carry the world's tick after this_run; moving the world
    // on once more keeps them out of its next run while later writes count.
    (void)this_run;
    last_run_ = world.increment_change_tick();
  }

 private:
  F fn_;
};

template <class F>
std::unique_ptr<System> make_system(F fn, std::string name) {
  using Params = typename FunctionTraits<std::remove_pointer_t<F>>::Params;
  if constexpr (std::is_same_v<Params, std::tuple<World&>>) {
    return std::make_unique<ExclusiveSystem<F>>(std::move(fn), std::move(name));
  } else {
    return std::make_unique<FunctionSystem<F, Params>>(std::move(fn), std::move(name));
  }
}

// "quillmere::sim::tick_match_clock" for system<tick_match_clock>.
template <auto F>
constexpr std::string_view function_name() {
  std::string_view name = __PRETTY_FUNCTION__;
  const auto start = name.find("F = ");
  if (start == std::string_view::npos) return name;
  name.remove_prefix(start + 4);
  if (!name.empty() && name.front() == '&') name.remove_prefix(1);
  return name.substr(0, name.find_first_of(";]"));
}

}  // namespace detail
}  // namespace eng
