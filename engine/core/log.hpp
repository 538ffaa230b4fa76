// Console logging: one spdlog logger per target ("quillmere::net"), levels filtered by
// QUILLMERE_LOG.
#pragma once

#include <spdlog/logger.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng::log {

using Level = spdlog::level::level_enum;

struct TargetLevel {
  std::string target;
  Level level = Level::info;
};

// `default_level` applies to every target without an entry of its own.
struct LogFilter {
  Level default_level = Level::info;
  std::vector<TargetLevel> targets;
};

// Parses "info,quillmere::net=debug": bare levels set the default, target=level entries set a
// target and everything nested under it. Unknown words and levels are ignored; later entries win.
LogFilter parse_log_filter(std::string_view text);

// The level of `target`: the entry with the longest target equal to it or to one of its
// `::`-separated prefixes, else the default.
Level level_for(const LogFilter& filter, std::string_view target);

// The filter currently given by the environment (the default filter when QUILLMERE_LOG is unset).
LogFilter filter_from_env();

// Re-reads QUILLMERE_LOG and applies it to every registered logger. Loggers made later read it
// when they are made.
void init_from_env();

// Applies `filter` to every logger registered so far.
void apply_filter(const LogFilter& filter);

// The logger of `target`, made and registered on first use: stderr, "time LEVEL target: message".
// Each thread remembers the loggers it was given, so asking again allocates nothing and takes no
// lock.
std::shared_ptr<spdlog::logger> logger(std::string_view target);

// Unregisters the target's logger; the next logger() of it makes a new one. Drop through here,
// not spdlog::drop, or threads keep handing out the dropped logger.
void drop(std::string_view target);

}  // namespace eng::log
