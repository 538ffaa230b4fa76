// Frame-time diagnostics: a bounded history per measurement with a smoothed
// value, and a logger that writes them all at a fixed real-time interval.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "eng/app/app.hpp"
#include "eng/app/system_param.hpp"
#include "eng/core/time.hpp"

namespace eng {

struct Diagnostic {
  std::string name;
  std::string suffix;
  std::size_t max_history = 120;
  double smoothing = 2.0 / 121.0;
  std::deque<double> history;
  double sum = 0.0;
  std::optional<double> smoothed;

  void add(double value);
  std::optional<double> latest() const;
  std::optional<double> average() const;
};

struct Diagnostics {
  std::vector<Diagnostic> entries;
  Diagnostic* find(const std::string& name);
  Diagnostic& add(Diagnostic diagnostic);
};

// "fps: 59.94 (avg 60.01)": one line for a diagnostic, or nothing before its
// first measurement.
std::optional<std::string> diagnostic_line(const Diagnostic& d);

// Systems that record measurements; the logger runs after them.
inline constexpr SystemSet DIAGNOSTICS_RECORD{"diagnostics_record"};

struct FrameTimeDiagnosticsSettings {
  std::size_t history_length = 120;
  double smoothing = 2.0 / 121.0;
};

struct LogDiagnosticsSettings {
  double wait_seconds = 1.0;
};

// Records "fps" and "frame_time" (ms) from the real frame step.
void record_frame_time(Res<Time> time, ResMut<Diagnostics> diagnostics);
// Writes every diagnostic once per wait period of real time.
void log_diagnostics(Res<Time> time, Res<Diagnostics> diagnostics,
                     Res<LogDiagnosticsSettings> settings, Local<double> since_last);

class FrameTimeDiagnosticsPlugin final : public Plugin {
 public:
  explicit FrameTimeDiagnosticsPlugin(FrameTimeDiagnosticsSettings settings = {})
      : settings_(settings) {}
  void build(App& app) override;

 private:
  FrameTimeDiagnosticsSettings settings_;
};

class LogDiagnosticsPlugin final : public Plugin {
 public:
  explicit LogDiagnosticsPlugin(LogDiagnosticsSettings settings = {}) : settings_(settings) {}
  void build(App& app) override;

 private:
  LogDiagnosticsSettings settings_;
};

}  // namespace eng
