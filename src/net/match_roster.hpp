// Every online match starts from one roster: the host builds it from the room, sends it and
// starts from it; every other peer starts from the copy it receives. Also the vote tally that
// picks the mode of the next match.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "eng/app/state.hpp"
#include "net/message_checks.hpp"
#include "net/net_msg.hpp"
#include "net/room_socket.hpp"
#include "shared/app_state.hpp"
#include "shared/event_bus.hpp"
#include "shared/lobby.hpp"
#include "shared/match_setup.hpp"
#include "shared/peer_id.hpp"

namespace quillmere::net {

// Ranked 0, 1, 2, ... by level, the players go to these teams: the best with the fourth and
// fifth best, the second and third best together.
inline constexpr std::uint8_t TEAM_PATTERN[MAX_ROSTER] = {0, 1, 1, 0, 0, 1, 1, 0};

// The "--duration" option, else 180 s for Paint Control and 300 s for every other mode.
float online_match_length(std::optional<float> duration, std::uint8_t mode);

// The mode of the next match from the valid votes: the current mode keeps every tie it is part
// of (and wins when nobody voted); otherwise the lowest mode with the most votes.
std::uint8_t tally_mode_votes(const Lobby& lobby);

// One team per roster position, from the players' levels in roster order.
std::vector<std::uint8_t> assign_roster_slots(std::span<const std::uint32_t> levels);

// The members and this peer sorted by id, the first eight kept, split into teams.
std::vector<RosterEntry> build_roster(const PeerId& own_id, const LobbyEntry& own_entry,
                                      std::uint32_t level, std::uint32_t reforges,
                                      std::span<const LobbyMember> members);

// Writes the match set-up from the roster, marks the room as playing and requests the match.
void start_match_from_roster(Lobby& lobby, MatchSetup& setup, EventBus& bus,
                             eng::NextState<AppState>& next, const PeerId& own_id,
                             std::span<const RosterEntry> roster, float length,
                             modes::GameMode mode);

// The host's start: sends the roster to every connected peer and starts from it here. Nothing
// happens before this peer knows its id and has an entry to play with.
void broadcast_match_start(RoomSocket& socket, Lobby& lobby, MatchSetup& setup, EventBus& bus,
                           eng::NextState<AppState>& next, float length);

}  // namespace quillmere::net
