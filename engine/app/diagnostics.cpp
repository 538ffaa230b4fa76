// Frame-time measurements and their periodic log line.
#include "eng/app/diagnostics.hpp"

#include <fmt/format.h>

#include "eng/core/log.hpp"

namespace eng {

// Collects named measurements in a bounded history and logs them at intervals. Each frame
// record_frame_time feeds the entries set up by FrameTimeDiagnosticsPlugin, and log_diagnostics
// prints a line for each entry that has a smoothed value. Both systems meet only in the
// Diagnostics resource, where entries are found by name.
void Diagnostic::add(double value) {
  history.push_back(value);
  sum += value;
  while (history.size() > max_history) {
    // Taking dropped samples out of sum lets average divide once instead of walking the history.
    sum -= history.front();
    history.pop_front();
  }
  // Exponential moving average; the first sample seeds it.
  smoothed = smoothed ? *smoothed + smoothing * (value - *smoothed) : value;
}

std::optional<double> Diagnostic::latest() const {
  if (history.empty()) return std::nullopt;
  return history.back();
}

std::optional<double> Diagnostic::average() const {
  if (history.empty()) return std::nullopt;
  return sum / static_cast<double>(history.size());
}

Diagnostic* Diagnostics::find(const std::string& name) {
  for (Diagnostic& d : entries) {
    if (d.name == name) return &d;
  }
  return nullptr;
}

Diagnostic& Diagnostics::add(Diagnostic diagnostic) {
  // Names stay unique: an existing entry is returned with its history and settings, and the new
  // one is discarded.
  if (Diagnostic* existing = find(diagnostic.name)) return *existing;
  entries.push_back(std::move(diagnostic));
  return entries.back();
}

std::optional<std::string> diagnostic_line(const Diagnostic& d) {
  if (!d.smoothed) return std::nullopt;
  return fmt::format("{}: {:.2f}{} (avg {:.2f}{})", d.name, *d.smoothed, d.suffix, *d.average(),
                     d.suffix);
}

void record_frame_time(Res<Time> time, ResMut<Diagnostics> diagnostics) {
  const double step = time->real.delta;
  if (step <= 0.0) return;  // the first frame has no step yet
  // A step of 0.02 seconds is recorded as 50 fps and 20 ms. An entry that is not registered is
  // skipped.
  if (Diagnostic* fps = diagnostics->find("fps")) fps->add(1.0 / step);
  if (Diagnostic* frame = diagnostics->find("frame_time")) frame->add(step * 1000.0);
}

void log_diagnostics(Res<Time> time, Res<Diagnostics> diagnostics,
                     Res<LogDiagnosticsSettings> settings, Local<double> since_last) {
  *since_last += time->real.delta;
  // The Local keeps its total between runs, so the wait is counted in real seconds, not frames.
  if (*since_last < settings->wait_seconds) return;
  *since_last = 0.0;
  const auto log = log::logger("eng::diagnostics");
  for (const Diagnostic& d : diagnostics->entries) {
    if (const auto line = diagnostic_line(d)) log->info("{}", *line);
  }
}

void FrameTimeDiagnosticsPlugin::build(App& app) {
  Diagnostics& diagnostics = app.world().init_resource<Diagnostics>();
  for (const char* name : {"fps", "frame_time"}) {
    Diagnostic d;
    d.name = name;
    d.suffix = std::string(name) == "frame_time" ? "ms" : "";
    d.max_history = settings_.history_length;
    d.smoothing = settings_.smoothing;
    diagnostics.add(std::move(d));
  }
  app.add_systems(Last, system<record_frame_time>().in_set(DIAGNOSTICS_RECORD));
}

void LogDiagnosticsPlugin::build(App& app) {
  app.world().init_resource<Diagnostics>();
  app.insert_resource(settings_);
  // Ordered after recording, so the logged line includes the current frame's sample.
  app.add_systems(Last, system<log_diagnostics>().after(DIAGNOSTICS_RECORD));
}

}  // namespace eng
