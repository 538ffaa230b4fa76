// The start roster, its teams, the vote tally and the match start from a roster.
#include "net/match_roster.hpp"

#include <algorithm>
#include <array>
#include <numeric>

#include "catalogue/catalogue.hpp"
#include "eng/core/check.hpp"
#include "eng/core/log.hpp"
#include "net/message_checks.hpp"
#include "net/peer_order.hpp"
#include "net/room_send.hpp"
#include "net/room_state.hpp"
#include "sim/practice_setup.hpp"

namespace quillmere::net {
namespace {

std::uint8_t catalogue_row(catalogue::SlotKind kind, std::uint8_t byte) {
  return static_cast<std::uint8_t>(catalogue::row_from_byte(kind, byte));
}

}  // namespace

float online_match_length(std::optional<float> duration, std::uint8_t mode) {
  return sim::match_length(duration, mode);
}

// Without votes every count is 0, so the current mode equals the maximum and stays. If modes 0 and
// 1 tie at two votes, mode 1 stays when it is the current one; when the current mode has fewer,
// the search from the front gives mode 0.
std::uint8_t tally_mode_votes(const Lobby& lobby) {
  std::array<std::uint32_t, modes::MODE_COUNT> counts{};
  for (const std::uint8_t vote : valid_votes(lobby)) {
    // A vote past the last mode is skipped, which keeps the index inside the array.
    if (vote < counts.size()) ++counts[vote];
  }
  const std::uint32_t most = *std::max_element(counts.begin(), counts.end());
  if (lobby.chosen_mode < counts.size() && counts[lobby.chosen_mode] == most)
    return lobby.chosen_mode;
  const auto first = std::find(counts.begin(), counts.end(), most);
  return static_cast<std::uint8_t>(first - counts.begin());
}

// Ranks positions rather than players, so the result can be written back in roster order. Levels
// 5, 9, 7, 9 rank the positions 1, 3, 2, 0; the pattern 0, 1, 1, 0 then gives the teams 0, 0, 1,
// 1.
std::vector<std::uint8_t> assign_roster_slots(std::span<const std::uint32_t> levels) {
  std::vector<std::size_t> ranked(levels.size());
  std::iota(ranked.begin(), ranked.end(), std::size_t{0});
  // Stable, so equal levels keep the roster's id order.
  std::stable_sort(ranked.begin(), ranked.end(),
                   [&](std::size_t a, std::size_t b) { return levels[a] > levels[b]; });
  std::vector<std::uint8_t> teams(levels.size(), 0);
  // The pattern has MAX_ROSTER entries, so a position ranked beyond them keeps team 0.
  for (std::size_t rank = 0; rank < ranked.size() && rank < MAX_ROSTER; ++rank)
    teams[ranked[rank]] = TEAM_PATTERN[rank];
  return teams;
}

// This peer joins the list before the sort, so its place depends on its id like everyone else's
// and not on the order of the members.
std::vector<RosterEntry> build_roster(const PeerId& own_id, const LobbyEntry& own_entry,
                                      std::uint32_t level, std::uint32_t reforges,
                                      std::span<const LobbyMember> members) {
  std::vector<LobbyMember> work(members.begin(), members.end());
  work.push_back(LobbyMember{own_id, level, reforges, own_entry.primary, own_entry.secondary,
                             own_entry.special});
  std::stable_sort(work.begin(), work.end(), [](const LobbyMember& a, const LobbyMember& b) {
    return peer_number(a.peer) < peer_number(b.peer);
  });
  // Cut before the levels are ranked, so the teams are balanced over the players who take part and
  // the pattern covers each of them.
  if (work.size() > MAX_ROSTER) work.resize(MAX_ROSTER);

  std::vector<std::uint32_t> levels;
  for (const LobbyMember& m : work) levels.push_back(m.level);
  const std::vector<std::uint8_t> teams = assign_roster_slots(levels);

  std::array<std::uint8_t, 2> team_counts{};
  std::vector<RosterEntry> roster;
  for (std::size_t i = 0; i < work.size(); ++i) {
    const LobbyMember& m = work[i];
    const std::uint8_t team = teams[i];
    // The player index is the place in id order, while the team index counts up within each team:
    // teams 0, 1, 1, 0 get team indices 0, 0, 1, 1.
    roster.push_back(RosterEntry{m.peer, static_cast<std::uint8_t>(i), team, team_counts[team]++,
                                 m.primary, m.secondary, m.special, m.reforges});
  }
  return roster;
}

// The same roster gives each peer the same slots except for the controller: the entry with this
// peer's id is driven locally, and the others by the peer they name. Old slots are cleared first,
// so none is left from an earlier match.
void start_match_from_roster(Lobby& lobby, MatchSetup& setup, EventBus& bus,
                             eng::NextState<AppState>& next, const PeerId& own_id,
                             std::span<const RosterEntry> roster, float length,
                             modes::GameMode mode) {
  setup.slots.clear();
  for (const RosterEntry& e : roster) {
    const Controller controller =
        e.peer == own_id ? Controller::local() : Controller::remote(e.peer);
    // A peer may name rows past the tables; every reader of a slot indexes them directly.
    setup.slots.push_back(SlotRecord{controller, e.reforges, e.player_index, e.team, e.team_index,
                                     catalogue_row(catalogue::SlotKind::Primary, e.primary),
                                     catalogue_row(catalogue::SlotKind::Secondary, e.secondary),
                                     catalogue_row(catalogue::SlotKind::Special, e.special)});
  }
  setup.length = length;
  setup.mode = static_cast<std::uint8_t>(mode);
  setup.online = true;
  lobby_match_started(lobby, mode);
  if (is_host(lobby)) eng::log::logger("quillmere::net")->info("HOSTING this match");
  // Nothing of the room phase may reach the match.
  clear_event_bus(bus);
  next.set(AppState::Match);
}

// One message is both sent and started from, so this peer plays the very roster, length and mode
// that it broadcasts. The chosen mode must be settled before the call: it is read here, and a byte
// that names no mode fails the CHECK.
void broadcast_match_start(RoomSocket& socket, Lobby& lobby, MatchSetup& setup, EventBus& bus,
                           eng::NextState<AppState>& next, float length) {
  if (!lobby.own_id || !lobby.local_entry) return;
  const PeerId own_id = *lobby.own_id;
  const std::optional<modes::GameMode> mode = modes::mode_from_byte(lobby.chosen_mode);
  CHECK(mode.has_value(), "the chosen mode is always a mode");
  MatchStart start{
      build_roster(own_id, *lobby.local_entry, lobby.level, lobby.reforges, lobby.members), length,
      *mode};
  broadcast_on_channel(socket, Channel::Reliable, start);
  start_match_from_roster(lobby, setup, bus, next, own_id, start.roster, length, *mode);
}

}  // namespace quillmere::net
