// The match-end systems: the close runs once per match, in the first frame the clock is Over;
// its log lines follow, then the match is left for the results or, unattended, the run ends.
// The close is the only writer of MatchResult, so the two that follow it in the same frame
// take its change, with the clock Over, as the sign that the match closed this frame.
#include <spdlog/spdlog.h>

#include <vector>

#include "eng/core/log.hpp"
#include "modes/match_end.hpp"

namespace quillmere::modes {

namespace {

bool closed_this_frame(const sim::MatchClock& clock, const eng::Res<MatchResult>& result) {
  return clock.phase == sim::MatchPhase::Over && result.is_changed();
}

}  // namespace

void close_finished_match(eng::Res<sim::MatchClock> clock, eng::Res<paint::PaintGrid> grid,
                          eng::Res<modes::ModeState> state, eng::Res<sim::MatchXp> xp,
                          eng::Query<const sim::Champion&> champions,
                          eng::ResMut<MatchResult> result, eng::ResMut<profile::Profile> profile,
                          eng::Local<bool> closed) {
  // Every match starts its clock before Over, which opens the next close.
  if (clock->phase != sim::MatchPhase::Over) {
    *closed = false;
    return;
  }
  // An exit request takes effect only after the frame, and frames may still follow it: the
  // award, the log lines and the state change happen once per match.
  if (*closed) return;
  *closed = true;
  std::vector<sim::Champion> all;
  for (auto [entity, champion] : champions) all.push_back(champion);
  *result = close_match(*grid, *state, *xp, all, *profile);
}

void log_match_close(eng::Res<sim::MatchClock> clock, eng::Res<MatchResult> result,
                     eng::Res<paint::PaintGrid> grid, eng::Res<sim::MatchXp> xp,
                     eng::Res<LaunchOptions> options, eng::Res<bots::BotStats> bot_stats) {
  if (!closed_this_frame(*clock, result)) return;
  const auto log = eng::log::logger("quillmere");
  log->info("{}", xp_line(result->award, *xp));
  if (options->bot_debug && log->should_log(spdlog::level::info))
    log->info("BOTS {}", bots::format_bot_stats(*bot_stats));
  log->info("{}",
            result_line(paint_hash(grid->cells), result->coverage, result->mode, result->scores));
}

void finish_match(eng::Res<sim::MatchClock> clock, eng::Res<MatchResult> result,
                  eng::Res<MatchSetup> setup, eng::Res<LaunchOptions> options,
                  eng::Res<profile::Profile> profile, eng::ResMut<net::Lobby> lobby,
                  eng::ResMut<ui::Paused> paused, eng::ResMut<eng::NextState<AppState>> next,
                  eng::MessageWriter<eng::AppExit> exit) {
  if (!closed_this_frame(*clock, result)) return;
  // The results follow with the pause overlay closed.
  if (paused.read().value) paused->value = false;
  if (setup->online) return_room_to_voting(*lobby, *profile);
  if (ends_run(*options, setup->online, lobby.read().match_count)) {
    // The result line must reach the console before the process goes.
    spdlog::apply_all([](const std::shared_ptr<spdlog::logger>& logger) { logger->flush(); });
    // Ends the run after this frame, so screenshots requested in it are still saved.
    exit.write(eng::AppExit{0});
    return;
  }
  next->set(AppState::Results);
}

}  // namespace quillmere::modes
