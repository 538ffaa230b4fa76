// Closing a match: the result record, the winner, the experience award handed to the profile,
// the result and experience log lines, the room's return to voting and the unattended exit.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "catalogue/catalogue.hpp"
#include "eng/app/app.hpp"
#include "eng/app/state.hpp"
#include "eng/app/system_param.hpp"
#include "eng/ecs/query.hpp"
#include "modes/mode_state.hpp"
#include "paint/paint_grid.hpp"
#include "profile/match_reward.hpp"
#include "profile/profile.hpp"
#include "shared/app_state.hpp"
#include "shared/bot_stats.hpp"
#include "shared/launch_options.hpp"
#include "shared/lobby.hpp"
#include "shared/match_result.hpp"
#include "shared/match_setup.hpp"
#include "shared/paused.hpp"
#include "sim/champion.hpp"
#include "sim/match_clock.hpp"
#include "sim/match_xp.hpp"

namespace quillmere::modes {

inline constexpr float VOTE_SECONDS = 20.0f;

// One row per champion, sorted by team, then slot (then the other fields, which slots make moot).
std::vector<ResultRow> collect_result_rows(std::span<const sim::Champion> champions);

// One podium loadout per champion, in the order given.
std::vector<PodiumLoadout> collect_podium_loadouts(std::span<const sim::Champion> champions);

// By score where the mode has a target and the scores differ, else by painted floor (a NaN
// coverage counts as different); equal both ways is a draw.
std::optional<std::uint8_t> match_winner(std::uint32_t target, std::array<std::uint32_t, 2> scores,
                                         std::array<float, 2> coverage);

// The local player's counters as experience for the player and the three carried items, in
// wrapping unsigned 32-bit arithmetic.
profile::MatchAward match_award(const sim::MatchXp& xp, catalogue::LoadoutItems items, bool won);

// FNV-1a 64-bit over the cell bytes in index order.
std::uint64_t paint_hash(std::span<const std::uint8_t> cells);

std::string xp_line(const profile::MatchAward& award, const sim::MatchXp& xp);
std::string result_line(std::uint64_t hash, std::array<float, 2> coverage, modes::GameMode mode,
                        std::array<std::uint32_t, 2> scores);

// Fills the result and applies the award to the profile, with its level rises and notices.
MatchResult close_match(const paint::PaintGrid& grid, const modes::ModeState& state,
                        const sim::MatchXp& xp, std::span<const sim::Champion> champions,
                        profile::Profile& profile);

// After an online match: voting opens, the match is counted, and a changed level or Reforge
// count is stored and marked for sending again.
void return_room_to_voting(net::Lobby& lobby, const profile::Profile& profile);

// An unattended run ends after an offline match, or online once more matches were played than
// the rematches asked for.
bool ends_run(const LaunchOptions& options, bool online, std::uint32_t matches_played);

// The three match-end systems run in this order in the match state, in the same frames.

// Closes the match once, in the first frame the clock is Over: the result and the award.
void close_finished_match(eng::Res<sim::MatchClock> clock, eng::Res<paint::PaintGrid> grid,
                          eng::Res<modes::ModeState> state, eng::Res<sim::MatchXp> xp,
                          eng::Query<const sim::Champion&> champions,
                          eng::ResMut<MatchResult> result, eng::ResMut<profile::Profile> profile,
                          eng::Local<bool> closed);

// In the frame of the close: the experience line, then the result line. With "--bot-debug" it
// logs the bots' statistics between the two.
void log_match_close(eng::Res<sim::MatchClock> clock, eng::Res<MatchResult> result,
                     eng::Res<paint::PaintGrid> grid, eng::Res<sim::MatchXp> xp,
                     eng::Res<LaunchOptions> options, eng::Res<bots::BotStats> bot_stats);

// In the frame of the close: the pause overlay closed, an online room back to voting, then the
// results screen or, unattended, the end of the run.
void finish_match(eng::Res<sim::MatchClock> clock, eng::Res<MatchResult> result,
                  eng::Res<MatchSetup> setup, eng::Res<LaunchOptions> options,
                  eng::Res<profile::Profile> profile, eng::ResMut<net::Lobby> lobby,
                  eng::ResMut<ui::Paused> paused, eng::ResMut<eng::NextState<AppState>> next,
                  eng::MessageWriter<eng::AppExit> exit);

}  // namespace quillmere::modes
