// The minimal plugin set.
#include "eng/app/minimal_plugins.hpp"

#include "eng/app/time_plugin.hpp"
#include "eng/core/log.hpp"
#include "eng/core/task_pool.hpp"

namespace eng {

// Starts logging from the environment, supplies task pools, and bundles both with frame time.
void LogPlugin::build(App&) { log::init_from_env(); }

void TaskPoolPlugin::build(App& app) {
  // Pools the app inserted earlier are kept, not replaced.
  if (!app.world().has_resource<TaskPools>()) app.insert_resource(TaskPools{});
}

void MinimalPlugins::build(App& app) {
  app.add_plugins(LogPlugin{}, TaskPoolPlugin{}, TimePlugin{});
}

}  // namespace eng
