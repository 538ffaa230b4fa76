// Handing a lost peer's champion slots to a new owner. Every peer runs the same rule on the same
// disconnect, so they agree on who drives each slot without a message about it.
#pragma once

#include <cstdint>
#include <glm/vec4.hpp>
#include <optional>
#include <string>
#include <tuple>

#include "bots/bot_brain.hpp"
#include "eng/app/system_param.hpp"
#include "shared/banner_request.hpp"
#include "shared/lobby.hpp"
#include "shared/match_setup.hpp"
#include "shared/peer_id.hpp"
#include "sim/champion.hpp"

namespace quillmere::net {

inline constexpr glm::vec4 TAKEOVER_BANNER_COLOUR{1.0f, 0.86f, 0.3f, 1.0f};
inline constexpr float TAKEOVER_BANNER_SECONDS = 2.5f;
// Longer than a take-over's, since the whole match changed.
inline constexpr float ROOM_LOST_BANNER_SECONDS = 8.0f;

// Who takes a disconnected peer's slots: the smallest of this peer's id and the members left
// after the dropped one was removed, so the host (old or new) takes them. None while this
// peer's own id is unknown: then nothing is taken over.
std::optional<PeerId> disconnect_new_owner(const Lobby& lobby);

// "{} dropped  -  a bot took over" with the slot's display name.
std::string takeover_banner_text(std::uint8_t slot, std::uint32_t reforges);

// A remote champion of the dropped peer, or of any peer when none is given (signalling loss).
bool takeover_candidate(const sim::Champion& champion, const std::optional<PeerId>& dropped);

// Passes one candidate slot to `new_owner`: logs the change and raises the banner. When that is
// this peer, the slot becomes a bot with the plain numbers of its items, gliding nowhere; the
// caller then gives it a fresh brain. Otherwise it follows the new owner's snapshots. Health,
// ink, position, team and slot stay. Returns whether this peer took the slot.
bool take_over_slot(sim::Champion& champion, eng::MessageWriter<ui::BannerRequest>& banners,
                    const ChampionNames& names, const PeerId& own_id, const PeerId& new_owner);

// Every candidate slot, in query order (the banner ends with the last one's name). `champions`
// is a query whose second term is the champion (mutable).
template <class ChampionQuery>
void handle_slot_takeover(eng::Commands& commands, ChampionQuery& champions,
                          eng::MessageWriter<ui::BannerRequest>& banners,
                          const ChampionNames& names, const std::optional<PeerId>& dropped,
                          const PeerId& own_id, const PeerId& new_owner) {
  for (auto&& item : champions) {
    sim::Champion& champion = std::get<1>(item);
    if (!takeover_candidate(champion, dropped)) continue;
    if (take_over_slot(champion, banners, names, own_id, new_owner)) {
      commands.entity(std::get<0>(item)).insert(bots::BotBrain{});
    }
  }
}

}  // namespace quillmere::net
