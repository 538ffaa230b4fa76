// Schedules: ordered lists of systems. Systems run one at a time in an order
// that honours every before/after constraint and otherwise keeps the order of
// registration; each system's commands are applied right after it.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "eng/app/condition.hpp"
#include "eng/app/system.hpp"

namespace eng {

// A label that systems join and others order against; may be empty.
struct SystemSet {
  std::string_view name;
  friend bool operator==(SystemSet, SystemSet) = default;
};

// How one system is registered: the system, its conditions, its sets and its
// orderings against systems (by name) or sets.
class SystemSpec {
 public:
  struct Order {
    std::string target;
    bool is_set = false;
  };

  explicit SystemSpec(std::shared_ptr<System> system) : system_(std::move(system)) {}

  template <auto F>
  SystemSpec after() && {
    after_.push_back({std::string(detail::function_name<F>()), false});
    return std::move(*this);
  }
  template <auto F>
  SystemSpec before() && {
    before_.push_back({std::string(detail::function_name<F>()), false});
    return std::move(*this);
  }
  SystemSpec after(SystemSet set) && {
    after_.push_back({std::string(set.name), true});
    return std::move(*this);
  }
  SystemSpec before(SystemSet set) && {
    before_.push_back({std::string(set.name), true});
    return std::move(*this);
  }
  SystemSpec after(std::string_view system_name) && {
    after_.push_back({std::string(system_name), false});
    return std::move(*this);
  }
  SystemSpec before(std::string_view system_name) && {
    before_.push_back({std::string(system_name), false});
    return std::move(*this);
  }
  SystemSpec run_if(Condition condition) && {
    conditions_.push_back(std::move(condition));
    return std::move(*this);
  }
  SystemSpec in_set(SystemSet set) && {
    sets_.emplace_back(set.name);
    return std::move(*this);
  }

 private:
  friend class Schedule;
  friend class SystemGroup;
  std::shared_ptr<System> system_;
  std::vector<Condition> conditions_;
  std::vector<std::string> sets_;
  std::vector<Order> after_;
  std::vector<Order> before_;
  bool warned_without_set_ = false;
};

// A named function as a system: eng::system<tick_match_clock>().
template <auto F>
SystemSpec system() {
  return SystemSpec(
      std::shared_ptr<System>(detail::make_system(F, std::string(detail::function_name<F>()))));
}

// Any callable as a system, under a name for orderings and messages.
template <class F>
SystemSpec system(F fn, std::string name) {
  return SystemSpec(std::shared_ptr<System>(detail::make_system(std::move(fn), std::move(name))));
}

class Schedule;

// The systems of one add_systems call; conditions, sets and orderings given
// here apply to each of them.
class SystemGroup {
 public:
  SystemGroup(Schedule& schedule, std::vector<std::size_t> members)
      : schedule_(&schedule), members_(std::move(members)) {}
  SystemGroup& run_if(Condition condition);
  SystemGroup& in_set(SystemSet set);
  SystemGroup& before(SystemSet set);
  SystemGroup& after(SystemSet set);
  template <auto F>
  SystemGroup& after() {
    return after_system(detail::function_name<F>());
  }
  template <auto F>
  SystemGroup& before() {
    return before_system(detail::function_name<F>());
  }
  SystemGroup& after_system(std::string_view name);
  SystemGroup& before_system(std::string_view name);

 private:
  Schedule* schedule_;
  std::vector<std::size_t> members_;
};

class Schedule {
 public:
  explicit Schedule(std::string name) : name_(std::move(name)) {}

  SystemGroup add(std::initializer_list<SystemSpec> specs);
  SystemGroup add(SystemSpec spec);
  // Orders the sets one after another: every system of a set runs before every system of the
  // sets after it in the list, whatever the order of registration. Orders given by several calls
  // combine, and an order holds through a set no system joined.
  void order_sets(std::initializer_list<SystemSet> sets);

  // From now on build() warns, once per system, of each system that joins no set: where the sets'
  // order is the schedule's order, such a system runs wherever its registration puts it.
  void warn_of_systems_without_set() { warns_without_set_ = true; }

  // Orders the systems; the error names the unknown system, or the systems of one ordering cycle
  // in their order.
  std::optional<std::string> build();
  // Runs every system whose conditions hold. Stops the program on an
  // ordering error (checked once, when the schedule is first run).
  void run(World& world);

  const std::string& name() const { return name_; }
  std::size_t size() const { return specs_.size(); }
  // System names in run order (after build()).
  std::vector<std::string> order() const;
  // Clamps every system's last run (see World::check_change_ticks).
  void clamp_change_ticks(Tick now);

 private:
  friend class SystemGroup;
  std::optional<std::vector<std::size_t>> targets(const SystemSpec::Order& order) const;
  // Every (earlier, later) pair of sets the set orders imply, through sets between them.
  std::vector<std::pair<std::string, std::string>> implied_set_orders() const;
  void warn_once_of_systems_without_set();

  std::string name_;
  std::vector<SystemSpec> specs_;
  std::vector<std::pair<std::string, std::string>> set_orders_;
  std::vector<std::size_t> order_;
  bool built_ = false;
  bool warns_without_set_ = false;
};

}  // namespace eng
