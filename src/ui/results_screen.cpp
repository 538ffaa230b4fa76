// The results screen's texts and tree, and the vote's live labels.
#include "ui/results_screen.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "catalogue/catalogue.hpp"
#include "eng/ui/node.hpp"
#include "profile/loadouts.hpp"
#include "profile/progression.hpp"
#include "shared/app_state.hpp"
#include "shared/game_mode.hpp"
#include "ui/menu_button.hpp"
#include "ui/palette.hpp"
#include "ui/screen_pieces.hpp"
#include "ui/team_colour.hpp"

namespace quillmere::ui {
namespace {

// Turns a finished match into headline, score, player and experience lines, and shows the vote for
// the next mode. spawn_results_screen builds the tree once from the result, the profile and the
// champion names, and ends it with vote buttons after an online match or practice buttons
// otherwise. The text functions only format what they are given and touch no entities. The vote
// texts are the live part: update_vote_labels and update_vote_status find them by their VoteLabel
// and VoteStatus markers and rewrite them from the lobby.
constexpr eng::Color LEVEL_UP_GOLD = eng::Color::srgb(1.0f, 0.86f, 0.3f);
constexpr eng::Color NOTICE_TEAL = eng::Color::srgb(0.0f, 0.77f, 0.8f);

// After practice.
constexpr std::uint8_t PLAY_AGAIN_ORDER = 0;
constexpr std::uint8_t MODE_ORDER = 1;
constexpr std::uint8_t PRACTICE_ARMORY_ORDER = 2;
constexpr std::uint8_t PRACTICE_MENU_ORDER = 3;
// After an online match the vote buttons take the orders 0 to 4 of their modes.
constexpr std::uint8_t ONLINE_ARMORY_ORDER = 5;
// A sixth mode's vote button would take order 5 and clash with Armory, so both online orders would
// have to move up with it.
constexpr std::uint8_t ONLINE_MENU_ORDER = 6;
// Between two buttons side by side.
constexpr float BUTTON_GAP = 10.0f;

std::string_view mode_name(std::uint8_t mode) {
  return modes::mode_info(static_cast<modes::GameMode>(mode)).display_name;
}

eng::Style bottom_margin(float bottom) {
  eng::Style style;
  style.margin = vertical_margin(0.0f, bottom);
  return style;
}

void score_row(eng::Commands& cmd, eng::Entity panel, const MatchResult& result) {
  eng::Style row;
  row.align_items = eng::AlignItems::Center;
  row.margin = vertical_margin(10.0f, 10.0f);
  const eng::Entity scores = cmd.spawn_child(panel, row);
  // Index 0 is team 0 and index 1 is team 1, in the texts as in the colours, so the two must be
  // swapped together or not at all.
  const std::array<std::string, 2> texts = results_score_texts(result);
  text_node(cmd, scores, texts[0], 34.0f, team_colour(0));
  text_node(cmd, scores, "   vs   ", 26.0f, TEXT_DIM);
  text_node(cmd, scores, texts[1], 34.0f, team_colour(1));
}

// Buttons go two to a row: in one column a full table of players, its experience lines and the
// buttons would stand taller than the window.
eng::Entity button_row(eng::Commands& cmd, eng::Entity panel) {
  eng::Style row;
  row.align_items = eng::AlignItems::FlexStart;
  row.column_gap = eng::px(BUTTON_GAP);
  return cmd.spawn_child(panel, row);
}

void practice_buttons(eng::Commands& cmd, eng::Entity panel) {
  const eng::Entity play = button_row(cmd, panel);
  menu_button(cmd, play, "Play Again", MenuAction::Practice, {}, PLAY_AGAIN_ORDER);
  // The picker gets a column of its own, so its parts stack beside Play Again instead of spreading
  // along the row.
  eng::Style picker;
  picker.flex_direction = eng::FlexDirection::Column;
  picker.align_items = eng::AlignItems::Center;
  mode_picker(cmd, cmd.spawn_child(play, picker), MODE_ORDER);
  const eng::Entity leave = button_row(cmd, panel);
  menu_button(cmd, leave, "Armory", MenuAction::OpenArmory, {}, PRACTICE_ARMORY_ORDER);
  menu_button(cmd, leave, "Main Menu", MenuAction::GoBack, {}, PRACTICE_MENU_ORDER);
}

void vote_buttons(eng::Commands& cmd, eng::Entity panel) {
  // Empty at first, as the lobby is not passed in here; update_vote_status writes the text through
  // the marker.
  cmd.entity(text_node(cmd, panel, "", 17.0f, TEXT_BRIGHT, bottom_margin(4.0f)))
      .insert(VoteStatus{});
  const eng::Entity row = cmd.spawn_child(panel, eng::Style{});
  for (std::uint8_t mode = 0; mode < modes::MODE_COUNT; ++mode) {
    // The mode number serves as the vote's argument byte and as the button's focus order, and in
    // VoteLabel it tells the refresh which votes to count.
    const eng::Entity button =
        button_node(cmd, row, MenuButton{MenuAction::CastVote, {mode, 0}, mode},
                    button_style(122.0f, 48.0f, eng::UiRect::all(eng::px(2.0f))), 6.0f);
    // The bare mode name stands until update_vote_labels replaces it with the name and the count
    // on two lines.
    cmd.entity(fitted_text_node(cmd, button, std::string(mode_name(mode)), 15.0f, TEXT_BRIGHT))
        .insert(VoteLabel{mode});
  }
  const eng::Entity leave = button_row(cmd, panel);
  menu_button(cmd, leave, "Armory", MenuAction::OpenArmory, {}, ONLINE_ARMORY_ORDER);
  menu_button(cmd, leave, "Main Menu", MenuAction::GoBack, {}, ONLINE_MENU_ORDER);
}

}  // namespace

ColouredText results_headline(const MatchResult& result) {
  // A missing winner is a draw, and it must be ruled out before the winner is read below.
  if (!result.winner) return {"DRAW", TEXT_BRIGHT};
  const std::uint8_t winner = *result.winner;
  // The colour is the winner's in each case, so a DEFEAT shows in the other team's colour. Without
  // a local team the headline names the winner, counting from 1: team 0 reads "TEAM 1 WINS".
  if (result.local_team)
    return {winner == *result.local_team ? "VICTORY" : "DEFEAT", team_colour(winner)};
  return {fmt::format("TEAM {} WINS", winner + 1), team_colour(winner)};
}

std::array<std::string, 2> results_score_texts(const MatchResult& result) {
  // In this mode the painted share stands as the score, so a coverage of 0.456 reads "45.6%"; the
  // other modes show the plain scores.
  if (result.mode == modes::GameMode::PaintControl) {
    return {fmt::format("{:.1f}%", result.coverage[0] * 100.0f),
            fmt::format("{:.1f}%", result.coverage[1] * 100.0f)};
  }
  return {fmt::format("{}", result.scores[0]), fmt::format("{}", result.scores[1])};
}

std::string coverage_line(const MatchResult& result) {
  return fmt::format("Floor painted: {:.1f}% vs {:.1f}%", result.coverage[0] * 100.0f,
                     result.coverage[1] * 100.0f);
}

std::string result_row_text(const ResultRow& row, const ChampionNames& names) {
  // A slot past the end of the reforge table counts as 0 instead of reading out of bounds.
  const std::uint32_t reforges = row.slot < names.reforges.size() ? names.reforges[row.slot] : 0;
  return fmt::format("{}  -  {} KO / {} down{}", profile::champion_display_name(row.slot, reforges),
                     row.knockouts, row.downs, row.local ? "  (you)" : "");
}

std::string experience_line(const MatchResult& result, const profile::Profile& profile) {
  // The gain comes from the result but the level from the profile's total, so the level takes this
  // match in only if the award was added to the profile beforehand.
  return fmt::format("+{} XP   -   Level {}", result.award.xp, profile::level_for_xp(profile.xp));
}

std::string item_experience_line(const profile::MatchAward& award) {
  using catalogue::SlotKind;
  // The award holds each item as a byte, which row_from_byte turns into a row of that slot kind
  // before the lookup; kind and byte must therefore belong together.
  const auto name = [](SlotKind kind, std::uint8_t row) {
    return catalogue::item_row(kind, catalogue::row_from_byte(kind, row)).name;
  };
  return fmt::format("{} +{}   |   {} +{}   |   {} +{}", name(SlotKind::Primary, award.primary),
                     award.primary_xp, name(SlotKind::Secondary, award.secondary),
                     award.secondary_xp, name(SlotKind::Special, award.special), award.special_xp);
}

std::string level_up_line(const profile::LevelRise& rise) {
  return fmt::format("{} reached level {}!", rise.name, rise.level);
}

std::string vote_label_text(const net::Lobby& lobby, std::uint8_t mode) {
  // The count covers the votes that net::valid_votes returns, while the "> " mark follows my_vote
  // alone. One vote reads "1 vote", none reads "0 votes".
  const std::vector<std::uint8_t> votes = net::valid_votes(lobby);
  const auto count = std::count(votes.begin(), votes.end(), mode);
  return fmt::format("{}{}\n{} vote{}", lobby.my_vote == mode ? "> " : "", mode_name(mode), count,
                     count == 1 ? "" : "s");
}

std::string vote_status_text(const net::Lobby& lobby) {
  // The error is tested first, so a lost connection is not reported as the others leaving or
  // hidden behind a countdown.
  if (lobby.error) return "The connection was lost.";
  // This player is added on top of the members once own_id is set: one other member makes 2 and
  // the vote goes on, none makes 1.
  const std::size_t players = lobby.members.size() + (lobby.own_id ? 1 : 0);
  if (players < 2) return "Everyone else has left.";
  // Rounded up, so the count reaches 0 only when the time is up; a NaN shows 0 too.
  const float left = std::ceil(lobby.vote_timer);
  // With 2.1 seconds left this shows 3. A time already past, such as -1.5, is rounded to -1 and
  // fails the test, which matters because converting a negative float like that to an unsigned
  // integer is undefined.
  const auto seconds = left > 0.0f ? static_cast<std::uint64_t>(left) : 0u;
  return fmt::format("Next match in {}  -  vote for a mode", seconds);
}

void spawn_results_screen(eng::Commands cmd, eng::Res<MatchResult> result,
                          eng::Res<MatchSetup> setup, eng::Res<profile::Profile> profile,
                          eng::Res<ChampionNames> names, eng::ResMut<MenuFocus> focus) {
  // Order 0 exists in both button sets: Play Again after practice, the first mode's vote after an
  // online match.
  if (focus.read().order != 0) focus->order = 0;
  const MatchResult& r = *result;
  const eng::Entity root = screen_root(cmd, AppState::Results);
  const eng::Entity panel = menu_panel(cmd, root);
  const ColouredText headline = results_headline(r);
  text_node(cmd, panel, headline.text, 54.0f, headline.colour);
  text_node(cmd, panel, std::string(modes::mode_info(r.mode).display_name), 18.0f, TEXT_DIM);
  score_row(cmd, panel, r);
  // Paint Control already shows the coverage as its score, so the line would only repeat it there.
  if (r.mode != modes::GameMode::PaintControl)
    text_node(cmd, panel, coverage_line(r), 15.0f, TEXT_DIM);
  // Rows appear in the order the result holds them; any sorting has to be done before this point.
  for (const ResultRow& row : r.rows)
    text_node(cmd, panel, result_row_text(row, *names), 17.0f, team_colour(row.team));
  spacer(cmd, panel, 8.0f);
  text_node(cmd, panel, experience_line(r, *profile), 22.0f, ACCENT);
  text_node(cmd, panel, item_experience_line(r.award), 14.0f, TEXT_DIM);
  for (const profile::LevelRise& rise : r.item_level_ups)
    text_node(cmd, panel, level_up_line(rise), 18.0f, LEVEL_UP_GOLD);
  for (const std::string& notice : r.notices) text_node(cmd, panel, notice, 18.0f, NOTICE_TEAL);
  spacer(cmd, panel, 8.0f);
  // Only the online branch spawns the vote markers, so after practice both vote updates find
  // nothing to write.
  if (setup->online) {
    vote_buttons(cmd, panel);
  } else {
    practice_buttons(cmd, panel);
  }
}

void update_vote_labels(eng::Res<net::Lobby> lobby,
                        eng::Query<const VoteLabel&, eng::Mut<eng::Text>> labels) {
  // Each label carries its own mode, so the order in which the query yields them does not matter.
  for (auto [entity, label, text] : labels)
    text.set_if_changed(eng::Text{vote_label_text(*lobby, label.mode)});
}

void update_vote_status(eng::Res<net::Lobby> lobby,
                        eng::Query<eng::Mut<eng::Text>, eng::With<VoteStatus>> statuses) {
  // The result is tested before use because no status line exists after practice; element 0 of the
  // tuple is the entity and element 1 its text.
  if (const auto status = statuses.single())
    std::get<1>(*status).set_if_changed(eng::Text{vote_status_text(*lobby)});
}

}  // namespace quillmere::ui
