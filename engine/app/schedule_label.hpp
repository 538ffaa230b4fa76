// Names of schedules: the engine's fixed frame schedules and the per-value
// enter/exit schedules of application states.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "eng/ecs/type_key.hpp"

namespace eng {

// Builds the keys under which schedules are stored and looked up. A label is a kind, taken from a
// tag type, plus an integer value: the engine's own schedules share one kind and differ by
// enumerator, while OnEnter and OnExit get a kind for each state type and take the state as the
// value. The name is display text, left out of both equality and the hash, so it can't tell two
// labels apart.
struct ScheduleLabel {
  TypeKey kind = nullptr;
  std::int64_t value = 0;
  const char* name = "";

  friend bool operator==(const ScheduleLabel& a, const ScheduleLabel& b) {
    return a.kind == b.kind && a.value == b.value;
  }
};

namespace detail {
struct CoreScheduleTag {};
template <class S>
struct OnEnterTag {};
template <class S>
struct OnExitTag {};

// Each enumerator becomes a label's value under the shared kind, so two with equal numbers would
// name the same schedule.
enum class CoreSchedule : std::int64_t {
  PreStartup,
  Startup,
  PostStartup,
  First,
  PreUpdate,
  StateTransition,
  FixedUpdate,
  Update,
  PostUpdate,
  Last,
};

constexpr ScheduleLabel core(CoreSchedule which, const char* name) {
  return ScheduleLabel{type_key<CoreScheduleTag>(), static_cast<std::int64_t>(which), name};
}
}  // namespace detail

// Run once, in the first frame, before anything else.
inline constexpr ScheduleLabel PreStartup =
    detail::core(detail::CoreSchedule::PreStartup, "PreStartup");
inline constexpr ScheduleLabel Startup = detail::core(detail::CoreSchedule::Startup, "Startup");
inline constexpr ScheduleLabel PostStartup =
    detail::core(detail::CoreSchedule::PostStartup, "PostStartup");
// Run every frame, in this order (FixedUpdate zero or more times).
inline constexpr ScheduleLabel First = detail::core(detail::CoreSchedule::First, "First");
inline constexpr ScheduleLabel PreUpdate =
    detail::core(detail::CoreSchedule::PreUpdate, "PreUpdate");
inline constexpr ScheduleLabel StateTransition =
    detail::core(detail::CoreSchedule::StateTransition, "StateTransition");
inline constexpr ScheduleLabel FixedUpdate =
    detail::core(detail::CoreSchedule::FixedUpdate, "FixedUpdate");
inline constexpr ScheduleLabel Update = detail::core(detail::CoreSchedule::Update, "Update");
inline constexpr ScheduleLabel PostUpdate =
    detail::core(detail::CoreSchedule::PostUpdate, "PostUpdate");
inline constexpr ScheduleLabel Last = detail::core(detail::CoreSchedule::Last, "Last");

template <class S>
constexpr ScheduleLabel OnEnter(S value) {
  // For a state with number 2, OnEnter and OnExit both hold 2 and stay distinct through their
  // tags.
  return ScheduleLabel{type_key<detail::OnEnterTag<S>>(), static_cast<std::int64_t>(value),
                       "OnEnter"};
}
template <class S>
constexpr ScheduleLabel OnExit(S value) {
  return ScheduleLabel{type_key<detail::OnExitTag<S>>(), static_cast<std::int64_t>(value),
                       "OnExit"};
}

}  // namespace eng

template <>
struct std::hash<eng::ScheduleLabel> {
  std::size_t operator()(const eng::ScheduleLabel& l) const noexcept {
    // Must use no field that operator== ignores, since equal labels have to hash alike.
    return std::hash<const void*>{}(l.kind) ^ (std::hash<std::int64_t>{}(l.value) * 31u);
  }
};
