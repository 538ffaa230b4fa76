// The results screen: the outcome of the match just played, the experience it earned, and what
// comes next: after practice play again, the Armory or the main menu; after an online match the
// room's vote on the next mode with its countdown.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "eng/app/system_param.hpp"
#include "eng/ecs/mut.hpp"
#include "eng/ecs/query.hpp"
#include "eng/ui/color.hpp"
#include "eng/ui/text.hpp"
#include "profile/profile.hpp"
#include "shared/lobby.hpp"
#include "shared/match_result.hpp"
#include "shared/match_setup.hpp"
#include "shared/menu_focus.hpp"

namespace quillmere::ui {

// On the text inside a vote button: the mode the button votes for.
struct VoteLabel {
  std::uint8_t mode = 0;
};
// On the one status line of the vote.
struct VoteStatus {};

struct ColouredText {
  std::string text;
  eng::Color colour;
};

// "VICTORY" or "DEFEAT" in the winner's colour, "TEAM n WINS" without a local team, "DRAW".
ColouredText results_headline(const MatchResult& result);
// Team 0's then team 1's: floor shares with one decimal in Paint Control, else the scores.
std::array<std::string, 2> results_score_texts(const MatchResult& result);
// Both floor shares, shown in every mode but Paint Control.
std::string coverage_line(const MatchResult& result);
// Name, knock-outs and downs, with "  (you)" on the local player's row.
std::string result_row_text(const ResultRow& row, const ChampionNames& names);
// The experience earned and the player level after it.
std::string experience_line(const MatchResult& result, const profile::Profile& profile);
// The three carried items with the experience each earned.
std::string item_experience_line(const profile::MatchAward& award);
std::string level_up_line(const profile::LevelRise& rise);

// The mode's name, marked "> " when it is this player's vote, over the valid votes for it.
std::string vote_label_text(const net::Lobby& lobby, std::uint8_t mode);
// The lost connection, the countdown while anyone else is in the room, or that nobody is.
std::string vote_status_text(const net::Lobby& lobby);

// Entering Results: the whole screen under a root scoped to Results; the first button focused.
void spawn_results_screen(eng::Commands cmd, eng::Res<MatchResult> result,
                          eng::Res<MatchSetup> setup, eng::Res<profile::Profile> profile,
                          eng::Res<ChampionNames> names, eng::ResMut<MenuFocus> focus);

// In Results: every vote label, then the status line when exactly one exists; each written only
// when its text differs.
void update_vote_labels(eng::Res<net::Lobby> lobby,
                        eng::Query<const VoteLabel&, eng::Mut<eng::Text>> labels);
void update_vote_status(eng::Res<net::Lobby> lobby,
                        eng::Query<eng::Mut<eng::Text>, eng::With<VoteStatus>> statuses);

}  // namespace quillmere::ui
