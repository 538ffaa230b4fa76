// Application states: State<S> holds the current value, NextState<S> a
// request. Once per frame, in StateTransition, a pending request is applied:
// the state takes its new value, OnExit(old) runs, the entities scoped to the
// old value are despawned, OnEnter(new) runs. A request for the current value
// is dropped.
#pragma once

#include <optional>
#include <vector>

#include "eng/app/condition.hpp"
#include "eng/app/schedule_label.hpp"
#include "eng/app/schedules.hpp"
#include "eng/ecs/world.hpp"

namespace eng {

template <class S>
struct State {
  S current{};
  const S& get() const { return current; }
  friend bool operator==(const State& a, S b) { return a.current == b; }
};

template <class S>
struct NextState {
  std::optional<S> pending;
  void set(S value) { pending = value; }
};

// Despawned (with its children) when the state leaves this value.
template <class S>
struct StateScoped {
  S state;
};

template <class S>
Condition in_state(S value) {
  return Condition([value](const World& w) {
    const State<S>* state = w.resource<State<S>>();
    return state != nullptr && state->current == value;
  });
}

namespace detail {

template <class S>
void despawn_scoped(World& world, S value) {
  Storage<StateScoped<S>>* scoped = world.storage<StateScoped<S>>();
  if (scoped == nullptr) return;
  std::vector<Entity> doomed;
  for (std::size_t slot = 0; slot < scoped->dense_size(); ++slot) {
    const Entity e = scoped->entity_at(slot);
    if (!e.is_null() && scoped->value_at(slot).state == value) doomed.push_back(e);
  }
  for (Entity e : doomed) world.despawn(e);
}

// The exclusive system that applies requests; the first run enters the
// initial state.
template <class S>
auto state_transition_system() {
  return [entered = false](World& world) mutable {
    State<S>* state = world.resource_mut_quiet<State<S>>();
    NextState<S>* next = world.resource_mut_quiet<NextState<S>>();
    if (state == nullptr || next == nullptr) return;
    if (!entered) {
      entered = true;
      run_schedule(world, OnEnter(state->current));
    }
    if (!next->pending) return;
    const S to = *next->pending;
    next->pending.reset();
    if (to == state->current) return;
    const S from = state->current;
    world.resource_mut<State<S>>()->current = to;
    run_schedule(world, OnExit(from));
    despawn_scoped(world, from);
    run_schedule(world, OnEnter(to));
  };
}

}  // namespace detail
}  // namespace eng
