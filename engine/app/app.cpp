// The frame order and the default runner.
#include "eng/app/app.hpp"

#include "eng/core/time.hpp"

namespace eng {

// Drives the program frame by frame: App::update builds the schedules once, runs the start-up ones
// and then the per-frame ones in fixed order. The schedules live in the world as a resource, so
// run_schedule looks them up by label and does nothing if they are absent. The default runner
// repeats update until an AppExit message supplies a code.
void run_schedule(World& world, const ScheduleLabel& label) {
  Schedules* schedules = world.resource_mut_quiet<Schedules>();
  if (schedules == nullptr) return;
  if (Schedule* schedule = schedules->find(label)) schedule->run(world);
}

App::App() : world_(std::make_unique<World>()), runner_(run_until_exit) {
  world_->insert_resource(Schedules{});
  for (const ScheduleLabel& label : {PreStartup, Startup, PostStartup, First, PreUpdate,
                                     StateTransition, FixedUpdate, Update, PostUpdate, Last}) {
    schedules().get_or_create(label);
  }
  // Update carries the frame's own work, cut into named sets whose order is the frame's order.
  schedules().get_or_create(Update).warn_of_systems_without_set();
  add_message<AppExit>();
}

void App::update() {
  if (!started_) {
    // Ordering faults stop the program here, before any system has run.
    if (const auto error = schedules().build_all()) CHECK(false, error->c_str());
    started_ = true;
    run_schedule(*world_, PreStartup);
    run_schedule(*world_, Startup);
    run_schedule(*world_, PostStartup);
  }
  run_schedule(*world_, First);
  run_schedule(*world_, PreUpdate);
  run_schedule(*world_, StateTransition);
  run_fixed_loop();
  run_schedule(*world_, Update);
  run_schedule(*world_, PostUpdate);
  run_schedule(*world_, Last);
  if (world_->check_change_ticks()) schedules().clamp_change_ticks(world_->change_tick());
}

void App::run_fixed_loop() {
  FixedTime* fixed = world_->resource_mut_quiet<FixedTime>();
  const Time* time = world_->resource<Time>();
  if (fixed == nullptr || time == nullptr || fixed->step <= 0.0) return;
  fixed->accumulated += time->virt.delta;
  // With a step of 0.25 and 0.625 accumulated, FixedUpdate runs twice and 0.125 carries over to
  // the next frame.
  while (fixed->accumulated >= fixed->step) {
    fixed->accumulated -= fixed->step;
    run_schedule(*world_, FixedUpdate);
    // Fetched again because the systems just run had full access to the world and may have
    // replaced or removed the resource.
    fixed = world_->resource_mut_quiet<FixedTime>();
    if (fixed == nullptr) return;
  }
}

std::optional<int> App::exit_code() const {
  const auto* exits = world_->resource<Messages<AppExit>>();
  if (exits == nullptr) return std::nullopt;
  std::optional<int> code;
  exits->for_each_from(0, [&](const AppExit& e) {
    // The first message read decides; later ones do not change the code.
    if (!code) code = e.code;
  });
  return code;
}

int App::run() { return runner_(*this); }

int run_until_exit(App& app) {
  for (;;) {
    app.update();
    // Checked only after update returns, so the frame that asks to exit still runs to its end.
    if (const auto code = app.exit_code()) return *code;
  }
}

}  // namespace eng
