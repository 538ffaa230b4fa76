// Shared by the GL tests of the real assembly: the program's app built from a command line in a
// window, stepped at a fixed rate until its assets have loaded, and the game's own screenshots
// of it decoded.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/command_line.hpp"
#include "app/run_app.hpp"
#include "eng/asset/asset_server.hpp"
#include "eng/asset/image.hpp"
#include "eng/core/time.hpp"
#include "eng/ecs/messages.hpp"
#include "eng/render/quality.hpp"
#include "eng/render/screenshot.hpp"
#include "gl/gl_shots.hpp"

namespace gltest {

// The render preset the program starts in while this lives, whatever the GL renderer.
class ScopedRenderQuality {
 public:
  explicit ScopedRenderQuality(const char* preset) { ::setenv(eng::RENDER_QUALITY_ENV, preset, 1); }
  ~ScopedRenderQuality() { ::unsetenv(eng::RENDER_QUALITY_ENV); }
  ScopedRenderQuality(const ScopedRenderQuality&) = delete;
  ScopedRenderQuality& operator=(const ScopedRenderQuality&) = delete;
};

class PracticeAppTest : public ::testing::Test {
 protected:
  explicit PracticeAppTest(std::string name) : name_(std::move(name)) {}
  void SetUp() override {
    saved_ = std::filesystem::current_path();
    std::filesystem::current_path(build_dir());
    dir_ = std::filesystem::temp_directory_path() /
           ("quillmere-" + name_ + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    std::filesystem::current_path(saved_);
    std::filesystem::remove_all(dir_);
  }

  // The program's app for `args`, windowed, stepped until its assets have loaded.
  static eng::App start(const std::vector<std::string>& args) {
    std::ostringstream ignored;
    eng::App app = quillmere::app::build_app(quillmere::app::parse_launch_options(args, ignored),
                                             quillmere::app::Platform::Windowed);
    app.insert_resource(eng::TimeUpdateStrategy::manual(1.0 / 60.0));
    const auto& server = *app.world().resource<eng::AssetServer>();
    for (int i = 0; i < 3000; ++i) {
      app.update();
      if (i > 10 && server.is_idle()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return app;
  }

  // The game's own screenshot of the next frame, decoded.
  static eng::Image shot(eng::App& app, const std::filesystem::path& path) {
    app.world().resource_mut<eng::Messages<eng::ScreenshotRequest>>()->write({path.string()});
    for (int i = 0; i < 600 && !std::filesystem::exists(path); ++i) {
      app.update();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return read_shot(path);
  }

  std::string name_;
  std::filesystem::path saved_, dir_;
};

}  // namespace gltest
