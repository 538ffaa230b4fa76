// All schedules of an application, kept in the world so that exclusive
// systems (the state machinery) can run other schedules.
#pragma once

#include <string>
#include <unordered_map>

#include "eng/app/schedule.hpp"
#include "eng/app/schedule_label.hpp"
#include "eng/ecs/world.hpp"

namespace eng {

class Schedules {
 public:
  Schedule& get_or_create(const ScheduleLabel& label) {
    auto it = map_.find(label);
    if (it == map_.end()) {
      std::string name = label.name;
      if (label.kind != PreStartup.kind) name += "(" + std::to_string(label.value) + ")";
      it = map_.emplace(label, Schedule(std::move(name))).first;
    }
    return it->second;
  }
  Schedule* find(const ScheduleLabel& label) {
    auto it = map_.find(label);
    return it == map_.end() ? nullptr : &it->second;
  }
  // Builds every schedule; the first ordering error, if any.
  std::optional<std::string> build_all() {
    for (auto& [label, schedule] : map_) {
      if (auto error = schedule.build()) return error;
    }
    return std::nullopt;
  }
  void clamp_change_ticks(Tick now) {
    for (auto& [label, schedule] : map_) schedule.clamp_change_ticks(now);
  }

 private:
  std::unordered_map<ScheduleLabel, Schedule> map_;
};

// Runs the schedule under label, if it exists. Schedules stay where they are
// while they run (map nodes are stable), so a system may add other schedules.
void run_schedule(World& world, const ScheduleLabel& label);

}  // namespace eng
