// The plugins every app needs, window or not: logging from the environment,
// worker task pools and frame time. A headless run is an App with these.
#pragma once

#include "eng/app/app.hpp"

namespace eng {

// Applies QUILLMERE_LOG to every logger.
class LogPlugin final : public Plugin {
 public:
  void build(App& app) override;
};

// Inserts TaskPools sized from the machine's core count.
class TaskPoolPlugin final : public Plugin {
 public:
  void build(App& app) override;
};

// LogPlugin, TaskPoolPlugin and TimePlugin.
class MinimalPlugins final : public Plugin {
 public:
  void build(App& app) override;
};

}  // namespace eng
