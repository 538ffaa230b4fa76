// Logger creation, the QUILLMERE_LOG filter and the console line format.
#include "eng/core/log.hpp"

#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <array>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <utility>

namespace eng::log {

namespace {

// Hands out one spdlog logger per target name, its level chosen by a comma-separated filter.
// logger() looks in the calling thread's own list first, then registered_logger() asks spdlog's
// registry and creates a stderr logger if none exists. New loggers take their level from the
// environment through parse_log_filter() and level_for(), while apply_filter() resets those
// already registered. drop() advances a shared generation, which makes each thread empty its list
// on its next logger() call.
struct LevelName {
  std::string_view name;
  Level level;
};

constexpr std::array<LevelName, 5> LEVEL_NAMES{{
    {"trace", Level::trace},
    {"debug", Level::debug},
    {"info", Level::info},
    {"warn", Level::warn},
    {"error", Level::err},
}};

std::string_view trim(std::string_view text) {
  // The cast matters: std::isspace is undefined for negative values, which a plain char above 0x7F
  // may have.
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
    text.remove_prefix(1);
  }
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
    text.remove_suffix(1);
  }
  return text;
}

std::optional<Level> parse_level(std::string_view word) {
  for (const LevelName& entry : LEVEL_NAMES) {
    // Equal sizes keep entry.name[i] in range below. Only the word is lowered, so the table's
    // names must stay lower case.
    if (word.size() != entry.name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < word.size() && same; ++i) {
      same = std::tolower(static_cast<unsigned char>(word[i])) == entry.name[i];
    }
    if (same) return entry.level;
  }
  return std::nullopt;
}

// Keeps one entry per target, so in "net=info,net=debug" the later level wins.
void set_target(LogFilter& filter, std::string_view target, Level level) {
  for (TargetLevel& entry : filter.targets) {
    if (entry.target == target) {
      entry.level = level;
      return;
    }
  }
  filter.targets.push_back({std::string(target), level});
}

// Matches whole "::" segments: "net" covers "net" and "net::peer" but not "network".
bool covers(std::string_view entry, std::string_view target) {
  if (!target.starts_with(entry)) return false;
  return target.size() == entry.size() || target.substr(entry.size()).starts_with("::");
}

// Prints the level as the game names it (WARN, INFO, DEBUG), padded to line up.
class UpperLevelFlag final : public spdlog::custom_flag_formatter {
 public:
  void format(const spdlog::details::log_msg& msg, const std::tm&,
              spdlog::memory_buf_t& dest) override {
    // Each name is five characters wide, so the columns after it line up.
    std::string_view name = "OFF  ";
    switch (msg.level) {
      case Level::trace:
        name = "TRACE";
        break;
      case Level::debug:
        name = "DEBUG";
        break;
      case Level::info:
        name = "INFO ";
        break;
      case Level::warn:
        name = "WARN ";
        break;
      case Level::err:
        name = "ERROR";
        break;
      case Level::critical:
        name = "CRIT ";
        break;
      default:
        break;
    }
    dest.append(name.data(), name.data() + name.size());
  }
  std::unique_ptr<spdlog::custom_flag_formatter> clone() const override {
    return std::make_unique<UpperLevelFlag>();
  }
};

std::unique_ptr<spdlog::formatter> line_format() {
  auto formatter = std::make_unique<spdlog::pattern_formatter>();
  // The flag has to be added before set_pattern(), which compiles the pattern and looks up custom
  // flags as it goes.
  formatter->add_flag<UpperLevelFlag>('*').set_pattern("%H:%M:%S.%e %^%*%$ %n: %v");
  return formatter;
}

}  // namespace

// "warn, net=debug" sets the default to warn and one target to debug. Entries that don't parse are
// skipped without a report, and the rest still count.
LogFilter parse_log_filter(std::string_view text) {
  LogFilter filter;
  while (!text.empty()) {
    const std::size_t comma = text.find(',');
    const std::string_view entry = trim(text.substr(0, comma));
    // Without the npos case, comma + 1 would wrap to 0 and the loop would never end.
    text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
    const std::size_t eq = entry.find('=');
    if (eq == std::string_view::npos) {
      if (auto level = parse_level(entry)) filter.default_level = *level;
      continue;
    }
    const std::string_view target = trim(entry.substr(0, eq));
    const std::optional<Level> level = parse_level(trim(entry.substr(eq + 1)));
    if (!target.empty() && level) set_target(filter, target, *level);
  }
  return filter;
}

// The longest covering entry wins, whatever the order: with "net=warn,net::peer=trace",
// "net::peer::in" gets trace and "net::web" gets warn. With no match the default level stands.
Level level_for(const LogFilter& filter, std::string_view target) {
  Level level = filter.default_level;
  std::size_t best = 0;
  bool found = false;
  for (const TargetLevel& entry : filter.targets) {
    if (covers(entry.target, target) && (!found || entry.target.size() > best)) {
      level = entry.level;
      best = entry.target.size();
      found = true;
    }
  }
  return level;
}

LogFilter filter_from_env() {
  const char* text = std::getenv("QUILLMERE_LOG");
  return text == nullptr ? LogFilter{} : parse_log_filter(text);
}

// Reaches every logger in spdlog's registry, including ones not created here. apply_all() holds
// the registry's lock during the callback, so the callback must not call spdlog::get() or register
// anything.
void apply_filter(const LogFilter& filter) {
  spdlog::apply_all([&filter](const std::shared_ptr<spdlog::logger>& target) {
    target->set_level(level_for(filter, target->name()));
  });
}

void init_from_env() { apply_filter(filter_from_env()); }

namespace {

struct KnownLogger {
  std::string target;
  std::shared_ptr<spdlog::logger> logger;
};

// Call sites ask for their logger on every line, filtered out or not; spdlog's registry would
// build a string and take its mutex each time. A thread keeps the loggers it was given (a few
// targets, looked up in order) and asks the registry only for a target it has not seen. drop()
// moves the generation on, and each thread then forgets what it kept.
std::atomic<std::uint64_t> registry_generation{0};

struct KnownLoggers {
  std::uint64_t generation = 0;
  std::vector<KnownLogger> loggers;
};
thread_local KnownLoggers known_loggers;

std::shared_ptr<spdlog::logger> registered_logger(std::string_view target) {
  const std::string name(target);
  if (auto existing = spdlog::get(name)) return existing;
  auto made = std::make_shared<spdlog::logger>(
      name, std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
  made->set_formatter(line_format());
  // The environment is read again for each new logger, so a filter passed to apply_filter()
  // earlier has no effect on it.
  made->set_level(level_for(filter_from_env(), name));
  try {
    spdlog::register_logger(made);
  } catch (const spdlog::spdlog_ex&) {
    // Another thread registered the same target first; use that one.
    if (auto existing = spdlog::get(name)) return existing;
    // The name is not in the registry after all, so the failure is passed on to the caller.
    throw;
  }
  return made;
}

}  // namespace

std::shared_ptr<spdlog::logger> logger(std::string_view target) {
  // Read before the lookup: if drop() runs meanwhile, the list keeps the older number and is
  // cleared on the next call.
  const std::uint64_t generation = registry_generation.load(std::memory_order_acquire);
  if (known_loggers.generation != generation) {
    known_loggers.loggers.clear();
    known_loggers.generation = generation;
  }
  for (const KnownLogger& known : known_loggers.loggers) {
    if (known.target == target) return known.logger;
  }
  std::shared_ptr<spdlog::logger> found = registered_logger(target);
  known_loggers.loggers.push_back({std::string(target), found});
  return found;
}

void drop(std::string_view target) {
  spdlog::drop(std::string(target));
  // Must follow the registry drop. Advanced first, it would let another thread clear its list,
  // fetch the old logger again and keep it under the new generation.
  registry_generation.fetch_add(1, std::memory_order_release);
}

}  // namespace eng::log
