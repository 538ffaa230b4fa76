// Ordering and running the systems of a schedule.
#include "eng/app/schedule.hpp"

#include <algorithm>
#include <functional>
#include <limits>
#include <queue>

#include "eng/core/check.hpp"
#include "eng/core/log.hpp"

namespace eng {
namespace {

// One ordering cycle among the systems Kahn's algorithm left unordered (those with edges still
// coming in), each before the next, the earliest-registered first. Every system left has a
// predecessor that was left too, so walking back through them must return to one already walked.
std::vector<std::size_t> find_cycle(const std::vector<std::vector<std::size_t>>& previous,
                                    const std::vector<std::size_t>& incoming) {
  constexpr std::size_t NOT_WALKED = std::numeric_limits<std::size_t>::max();
  const auto left = [&](std::size_t i) { return incoming[i] > 0; };
  // The scan has no bound check, so at least one system must still have incoming edges; build()
  // calls this only when its order came out short, which guarantees one.
  std::size_t at = 0;
  while (!left(at)) ++at;
  std::vector<std::size_t> walked;
  std::vector<std::size_t> step_of(incoming.size(), NOT_WALKED);
  while (step_of[at] == NOT_WALKED) {
    step_of[at] = walked.size();
    walked.push_back(at);
    std::size_t back = NOT_WALKED;
    // Taking the lowest-numbered predecessor makes the reported cycle the same for the same
    // registrations.
    for (std::size_t p : previous[at]) {
      if (left(p)) back = std::min(back, p);
    }
    at = back;
  }
  // The walk may start outside the cycle, so the lead-in is cut off. Walking 0, 4, 2, 3 and
  // returning to 4 leaves 4, 2, 3; that lists later systems first, so it is reversed to 3, 2, 4
  // and then rotated to 2, 4, 3.
  std::vector<std::size_t> cycle(walked.begin() + static_cast<std::ptrdiff_t>(step_of[at]),
                                 walked.end());
  std::reverse(cycle.begin(), cycle.end());
  std::rotate(cycle.begin(), std::min_element(cycle.begin(), cycle.end()), cycle.end());
  return cycle;
}

}  // namespace

SystemGroup& SystemGroup::run_if(Condition condition) {
  // Each member stores its own copy, tested just before that member runs, so members can get
  // different answers within one run.
  for (std::size_t i : members_) schedule_->specs_[i].conditions_.push_back(condition);
  schedule_->built_ = false;
  return *this;
}

SystemGroup& SystemGroup::in_set(SystemSet set) {
  for (std::size_t i : members_) schedule_->specs_[i].sets_.emplace_back(set.name);
  schedule_->built_ = false;
  return *this;
}

SystemGroup& SystemGroup::before(SystemSet set) {
  for (std::size_t i : members_)
    schedule_->specs_[i].before_.push_back({std::string(set.name), true});
  schedule_->built_ = false;
  return *this;
}

SystemGroup& SystemGroup::after(SystemSet set) {
  for (std::size_t i : members_)
    schedule_->specs_[i].after_.push_back({std::string(set.name), true});
  schedule_->built_ = false;
  return *this;
}

SystemGroup& SystemGroup::after_system(std::string_view name) {
  // The name is resolved in build(), so the named system may be registered later than this call.
  for (std::size_t i : members_) schedule_->specs_[i].after_.push_back({std::string(name), false});
  schedule_->built_ = false;
  return *this;
}

SystemGroup& SystemGroup::before_system(std::string_view name) {
  for (std::size_t i : members_) schedule_->specs_[i].before_.push_back({std::string(name), false});
  schedule_->built_ = false;
  return *this;
}

SystemGroup Schedule::add(std::initializer_list<SystemSpec> specs) {
  // Members are kept as indices, which stay valid when specs_ grows and reallocates. Copied specs
  // still share their System through the shared_ptr.
  std::vector<std::size_t> members;
  for (const SystemSpec& spec : specs) {
    members.push_back(specs_.size());
    specs_.push_back(spec);
  }
  built_ = false;
  return SystemGroup(*this, std::move(members));
}

SystemGroup Schedule::add(SystemSpec spec) {
  specs_.push_back(std::move(spec));
  built_ = false;
  return SystemGroup(*this, {specs_.size() - 1});
}

void Schedule::order_sets(std::initializer_list<SystemSet> sets) {
  const SystemSet* previous = nullptr;
  for (const SystemSet& set : sets) {
    // Stores neighbouring pairs only: sets A, B, C give (A, B) and (B, C), and
    // implied_set_orders() derives (A, C).
    if (previous) set_orders_.emplace_back(std::string(previous->name), std::string(set.name));
    previous = &set;
  }
  built_ = false;
}

// Walks the set orders from each starting set, so that A before B and B before C still places A
// before C when B has no systems to carry the edges.
std::vector<std::pair<std::string, std::string>> Schedule::implied_set_orders() const {
  std::vector<std::pair<std::string, std::string>> implied;
  for (const auto& [first, ignored] : set_orders_) {
    // Every set reachable from `first`, each once.
    std::vector<std::string> reached;
    std::vector<std::string> frontier{first};
    while (!frontier.empty()) {
      const std::string from = std::move(frontier.back());
      frontier.pop_back();
      for (const auto& [earlier, later] : set_orders_) {
        // Skipping sets already reached ends the walk even when the orders loop; a set can then
        // reach itself, as A does with A before B and B before A.
        if (earlier != from || std::find(reached.begin(), reached.end(), later) != reached.end())
          continue;
        reached.push_back(later);
        frontier.push_back(later);
      }
    }
    for (std::string& later : reached) {
      const std::pair<std::string, std::string> order{first, std::move(later)};
      if (std::find(implied.begin(), implied.end(), order) == implied.end())
        implied.push_back(order);
    }
  }
  return implied;
}

// Gives the indices of all matching systems, several if they share a name. Only an order against a
// system can yield nullopt, so build() dereferences set results unchecked.
std::optional<std::vector<std::size_t>> Schedule::targets(const SystemSpec::Order& order) const {
  std::vector<std::size_t> found;
  for (std::size_t i = 0; i < specs_.size(); ++i) {
    const SystemSpec& s = specs_[i];
    const bool hit = order.is_set
                         ? std::find(s.sets_.begin(), s.sets_.end(), order.target) != s.sets_.end()
                         : s.system_->name() == order.target;
    if (hit) found.push_back(i);
  }
  // An empty set is fine (nothing joined it yet); an unknown system is not.
  if (!order.is_set && found.empty()) return std::nullopt;
  return found;
}

void Schedule::warn_once_of_systems_without_set() {
  for (SystemSpec& spec : specs_) {
    if (!spec.sets_.empty() || spec.warned_without_set_) continue;
    spec.warned_without_set_ = true;
    log::logger("eng::app")
        ->warn("in schedule {}: system {} is in no set, so no set order places it", name_,
               spec.system_->name());
  }
}

std::optional<std::string> Schedule::build() {
  if (warns_without_set_) warn_once_of_systems_without_set();
  const std::size_t n = specs_.size();
  std::vector<std::vector<std::size_t>> next(n);
  std::vector<std::vector<std::size_t>> previous(n);
  std::vector<std::size_t> incoming(n, 0);
  auto edge = [&](std::size_t from, std::size_t to) {
    // A system ordered against a set it belongs to is ordered against the other members, not
    // itself.
    if (from == to) return;
    // Repeated edges are harmless, as incoming counts each one and the sort takes each one off
    // again.
    next[from].push_back(to);
    previous[to].push_back(from);
    ++incoming[to];
  };
  for (std::size_t i = 0; i < n; ++i) {
    const SystemSpec& s = specs_[i];
    for (const auto* list : {&s.after_, &s.before_}) {
      const bool is_after = list == &s.after_;
      for (const SystemSpec::Order& order : *list) {
        const auto found = targets(order);
        if (!found) {
          return "in schedule " + name_ + ": system " + s.system_->name() + " is ordered " +
                 (is_after ? "after" : "before") + " unknown system " + order.target;
        }
        for (std::size_t j : *found) is_after ? edge(j, i) : edge(i, j);
      }
    }
  }
  for (const auto& [earlier, later] : implied_set_orders()) {
    const auto before = targets({earlier, true});
    const auto after = targets({later, true});
    for (std::size_t i : *before) {
      for (std::size_t j : *after) edge(i, j);
    }
  }
  // Kahn's algorithm, always taking the earliest-registered ready system.
  std::priority_queue<std::size_t, std::vector<std::size_t>, std::greater<>> ready;
  // With systems 0, 1, 2 and 0 after 2, systems 1 and 2 start ready and the order becomes 1, 2, 0.
  for (std::size_t i = 0; i < n; ++i) {
    if (incoming[i] == 0) ready.push(i);
  }
  std::vector<std::size_t> order;
  order.reserve(n);
  while (!ready.empty()) {
    const std::size_t i = ready.top();
    ready.pop();
    order.push_back(i);
    for (std::size_t j : next[i]) {
      if (--incoming[j] == 0) ready.push(j);
    }
  }
  if (order.size() != n) {
    const std::vector<std::size_t> cycle = find_cycle(previous, incoming);
    std::string names;
    for (std::size_t i : cycle) names += specs_[i].system_->name() + " -> ";
    names += specs_[cycle.front()].system_->name();
    return "in schedule " + name_ + ": ordering cycle, each system before the next: " + names;
  }
  // order_ changes only on success; a failed build returns earlier and leaves the previous order
  // in place.
  order_ = std::move(order);
  built_ = true;
  return std::nullopt;
}

void Schedule::run(World& world) {
  if (!built_) {
    const auto error = build();
    CHECK(!error, error->c_str());
  }
  for (std::size_t i : order_) {
    const SystemSpec& spec = specs_[i];
    bool runs = true;
    // All conditions must hold, tested in order up to the first failure. They see what earlier
    // systems changed; a skipped system keeps its last run tick, so its next run still covers the
    // changes in between.
    for (const Condition& condition : spec.conditions_) {
      if (!condition(world)) {
        runs = false;
        break;
      }
    }
    if (runs) spec.system_->run(world);
  }
}

void Schedule::clamp_change_ticks(Tick now) {
  // Goes through specs_ rather than order_, so systems not yet built into an order are clamped
  // too.
  for (SystemSpec& spec : specs_) spec.system_->clamp_last_run(now);
}

std::vector<std::string> Schedule::order() const {
  std::vector<std::string> names;
  // Systems added since the last successful build() are missing here.
  for (std::size_t i : order_) names.push_back(specs_[i].system_->name());
  return names;
}

}  // namespace eng
