// Run conditions: a system (or group) runs in a frame only while all its
// conditions hold. Conditions combine with &&, || and !.
#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "eng/ecs/world.hpp"

namespace eng {

class Condition {
 public:
  explicit Condition(std::function<bool(const World&)> test) : test_(std::move(test)) {}
  bool operator()(const World& world) const { return test_(world); }

  friend Condition operator&&(Condition a, Condition b) {
    return Condition([a = std::move(a), b = std::move(b)](const World& w) { return a(w) && b(w); });
  }
  friend Condition operator||(Condition a, Condition b) {
    return Condition([a = std::move(a), b = std::move(b)](const World& w) { return a(w) || b(w); });
  }
  friend Condition operator!(Condition a) {
    return Condition([a = std::move(a)](const World& w) { return !a(w); });
  }

 private:
  std::function<bool(const World&)> test_;
};

template <class T>
Condition resource_exists() {
  return Condition([](const World& w) { return w.has_resource<T>(); });
}

}  // namespace eng
