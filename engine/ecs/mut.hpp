// Write access that marks its value changed only when it is written through it, so a system
// that writes only when something differs leaves the change tick alone on every other frame.
#pragma once

#include <utility>

#include "eng/ecs/change_tick.hpp"

namespace eng {

namespace detail {
// Assigns wanted to current when they differ (by ==); true when it assigned.
template <class T>
bool assign_if_different(T& current, T&& wanted) {
  if (current == wanted) return false;
  current = std::move(wanted);
  return true;
}
}  // namespace detail

// One component handed out by a query term Mut<T>. Like a pointer, a const Mut still writes:
// operator* and operator-> mark the component changed, read() never does, and
// set_if_changed marks only when the value differs.
template <class T>
class Mut {
 public:
  Mut(T& value, Tick& changed, Tick now) : value_(&value), changed_(&changed), now_(now) {}
  T& operator*() const {
    mark();
    return *value_;
  }
  T* operator->() const {
    mark();
    return value_;
  }
  const T& read() const { return *value_; }
  // Writes value only when it differs from the current one; true when it wrote.
  bool set_if_changed(T value) const {
    if (!detail::assign_if_different(*value_, std::move(value))) return false;
    mark();
    return true;
  }

 private:
  void mark() const { *changed_ = now_; }
  T* value_;
  Tick* changed_;
  Tick now_;
};

}  // namespace eng
