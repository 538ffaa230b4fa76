// The lines one log target writes while the capture lives, as their message text.
#pragma once

#include <spdlog/sinks/ringbuffer_sink.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "eng/core/log.hpp"

namespace quillmere::testing {

class LogCapture {
 public:
  // Only lines at `least` or above are kept.
  explicit LogCapture(std::string target, std::size_t capacity = 64,
                      spdlog::level::level_enum least = spdlog::level::trace)
      : target_(std::move(target)),
        sink_(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(capacity)) {
    sink_->set_pattern("%v");
    sink_->set_level(least);
    eng::log::logger(target_)->sinks().push_back(sink_);
  }
  ~LogCapture() { std::erase(eng::log::logger(target_)->sinks(), sink_); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // The newest lines, each ending in a line break.
  std::vector<std::string> lines() const { return sink_->last_formatted(); }
  std::size_t count(const std::string& part) const {
    const std::vector<std::string> all = lines();
    return static_cast<std::size_t>(std::count_if(all.begin(), all.end(), [&](const auto& line) {
      return line.find(part) != std::string::npos;
    }));
  }

 private:
  std::string target_;
  std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink_;
};

}  // namespace quillmere::testing
