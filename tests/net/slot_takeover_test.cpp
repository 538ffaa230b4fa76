// Slot take-over: every peer picks the same new owner for a lost peer's slots; the owner turns
// them into its bots with fresh brains, the others follow the owner; a banner names the player.
#include "net/slot_takeover.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/loadout_stats.hpp"
#include "eng/app/system_param.hpp"
#include "eng/core/log.hpp"
#include "eng/ecs/commands.hpp"
#include "eng/ecs/messages.hpp"
#include "eng/ecs/query.hpp"
#include "eng/ecs/world.hpp"
#include "support/log_capture.hpp"

namespace quillmere::testing {
namespace {

// Builds ids that differ in their last byte alone, so the number passed in decides which of two
// peers is the smaller.
PeerId peer(std::uint8_t last) {
  PeerId id;
  id.bytes.back() = last;
  return id;
}

// Ownership goes to the smallest id, so these names give the order of succession: FIRST before
// SECOND before THIRD.
const PeerId FIRST = peer(1);
const PeerId SECOND = peer(2);
const PeerId THIRD = peer(3);

// One peer's view of a match: its own player, and the slots other peers drive as remote.
struct PeerWorld {
  eng::World world;
  net::Lobby lobby;
  eng::Messages<ui::BannerRequest> banners;
  ChampionNames names;
  // Indexed by slot number: the constructor spawns the champions in slot order, so `slots[s]` is
  // the entity whose champion has slot s.
  std::vector<eng::Entity> slots;

  // `drivers[s]` drives slot s; this peer's own slot is local.
  PeerWorld(PeerId own, std::vector<PeerId> drivers) {
    lobby.own_id = own;
    for (std::uint8_t s = 0; s < drivers.size(); ++s) {
      sim::Champion champion;
      champion.slot = s;
      champion.team = s % 2;
      // Position and health vary with the slot and the snapshot age starts above zero, so a test
      // can tell a kept value from a reset one: slot 1 stands at x = 1 with 31 health.
      champion.position = {static_cast<float>(s), 1.0f, -2.0f};
      champion.health = 30.0f + s;
      champion.snapshot_age = 0.3f;
      champion.controller =
          drivers[s] == own ? Controller::local() : Controller::remote(drivers[s]);
      slots.push_back(world.spawn(champion));
      // A peer that drives several slots is listed once, and this peer never lists itself:
      // SECOND's view of {FIRST, SECOND, THIRD, FIRST} has the members FIRST and THIRD.
      const bool listed =
          std::any_of(lobby.members.begin(), lobby.members.end(),
                      [&](const net::LobbyMember& m) { return m.peer == drivers[s]; });
      if (drivers[s] != own && !listed) lobby.members.push_back({drivers[s]});
    }
  }

  // What the poll does on a disconnect.
  void disconnect(const PeerId& dropped) {
    // The dropped peer must go before the owner is chosen; a lost FIRST left in the list would
    // still be the smallest and inherit its own slots.
    std::erase_if(lobby.members, [&](const net::LobbyMember& m) { return m.peer == dropped; });
    const std::optional<PeerId> owner = net::disconnect_new_owner(lobby);
    ASSERT_TRUE(owner);
    take_over(dropped, *owner);
  }

  // With `dropped` empty, every slot this peer does not drive changes hands, not just those of one
  // lost peer.
  void take_over(std::optional<PeerId> dropped, const PeerId& owner) {
    eng::CommandQueue queue;
    eng::Commands commands(world, queue);
    eng::Query<sim::Champion&> champions(world, {});
    eng::MessageWriter<ui::BannerRequest> writer(banners);
    net::handle_slot_takeover(commands, champions, writer, names, dropped, *lobby.own_id, owner);
    // What the handler records through `commands` reaches the world here, so `has_brain` is
    // meaningful only after this.
    queue.apply(world);
  }

  const sim::Champion& champion(std::uint8_t slot) {
    return *world.get<sim::Champion>(slots[slot]);
  }
  bool has_brain(std::uint8_t slot) { return world.has<bots::BotBrain>(slots[slot]); }
  // The kill feed shows the newest.
  std::optional<ui::BannerRequest> last_banner() const {
    // Walks every banner from the start and lets each overwrite the one before; stays empty when
    // none was written.
    std::optional<ui::BannerRequest> last;
    banners.for_each_from(0, [&](const ui::BannerRequest& banner) { last = banner; });
    return last;
  }
};

struct LogLines : LogCapture {
  LogLines() : LogCapture("quillmere::net", 8) {}
};

TEST(DisconnectNewOwner, IsTheSmallestOfThisPeerAndTheMembersLeft) {
  net::Lobby lobby;
  EXPECT_FALSE(net::disconnect_new_owner(lobby));
  lobby.own_id = SECOND;
  EXPECT_EQ(net::disconnect_new_owner(lobby), SECOND);
  // The smallest comes last in the list, so picking the first member would fail.
  lobby.members = {{THIRD}, {FIRST}};
  EXPECT_EQ(net::disconnect_new_owner(lobby), FIRST);
  // This peer's own id competes too: SECOND is smaller than the one member left.
  lobby.members = {{THIRD}};
  EXPECT_EQ(net::disconnect_new_owner(lobby), SECOND);
}

// The two worlds exchange nothing; each works out the owner from its own lobby, and the results
// must agree.
TEST(SlotTakeover, WhenTheThirdDropsTheFirstTakesItsSlotAndTheSecondFollowsTheFirst) {
  PeerWorld first(FIRST, {FIRST, SECOND, THIRD});
  PeerWorld second(SECOND, {FIRST, SECOND, THIRD});
  LogLines log;
  first.disconnect(THIRD);
  second.disconnect(THIRD);

  EXPECT_TRUE(first.champion(2).controller.is_bot());
  EXPECT_TRUE(first.has_brain(2));
  EXPECT_EQ(second.champion(2).controller, Controller::remote(FIRST));
  EXPECT_FALSE(second.has_brain(2));
  // One capture hears both worlds, so the lines come in the order of the two disconnect calls.
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"slot 2 now owned by this peer\n",
                                                   "slot 2 now owned by another peer\n"}));
  // Nobody else's slot moved.
  EXPECT_EQ(first.champion(1).controller, Controller::remote(SECOND));
  EXPECT_TRUE(second.champion(1).controller.is_local());
}

TEST(SlotTakeover, WhenTheHostDropsTheNextSmallestTakesEverySlotItDrove) {
  // The host had already taken over slot 3 as its bot: on the others it is the host's, too.
  PeerWorld second(SECOND, {FIRST, SECOND, THIRD, FIRST});
  PeerWorld third(THIRD, {FIRST, SECOND, THIRD, FIRST});
  second.disconnect(FIRST);
  third.disconnect(FIRST);

  for (std::uint8_t slot : {0, 3}) {
    EXPECT_TRUE(second.champion(slot).controller.is_bot()) << int(slot);
    EXPECT_TRUE(second.has_brain(slot)) << int(slot);
    EXPECT_EQ(third.champion(slot).controller, Controller::remote(SECOND)) << int(slot);
  }
  ASSERT_TRUE(second.last_banner());
  // Slot 3 is the later of the two slots taken, and the text counts from one, hence Champion 4.
  EXPECT_EQ(second.last_banner()->text, "Champion 4 dropped  -  a bot took over");
}

TEST(SlotTakeover, AfterSignallingLossEveryOtherSlotBecomesThisPeersBot) {
  PeerWorld second(SECOND, {FIRST, SECOND, THIRD, FIRST});
  // The owner is given directly and the lobby keeps its members, so SECOND takes the slots
  // although FIRST is smaller and still listed.
  second.take_over(std::nullopt, SECOND);
  for (std::uint8_t slot : {0, 2, 3}) {
    EXPECT_TRUE(second.champion(slot).controller.is_bot()) << int(slot);
    EXPECT_TRUE(second.has_brain(slot)) << int(slot);
  }
  EXPECT_TRUE(second.champion(1).controller.is_local());
  EXPECT_FALSE(second.has_brain(1));
}

TEST(SlotTakeover, ANewBotKeepsItsPlaceAndPlaysThePlainRowsOfItsItems) {
  PeerWorld first(FIRST, {FIRST, SECOND});
  sim::Champion& dropped = *first.world.get_mut<sim::Champion>(first.slots[1]);
  // The item rows must come down to their plain ones: 45 becomes 5 and 20 becomes 2, while 3 is
  // plain already and stays.
  dropped.loadout_primary = 45;
  dropped.primary = 45;
  dropped.secondary = 20;
  dropped.special = 3;
  dropped.ink = 12.0f;
  // Set far from where the champion stands, so the check below passes only if the take-over moves
  // the target back to its position.
  dropped.remote_target = {30.0f, 0.0f, 0.0f};
  // A perk flag the bot must lose: its stats have to equal those worked out from the plain rows
  // alone.
  dropped.stats.perks.flags = 0x4;
  first.disconnect(SECOND);

  const sim::Champion& bot = first.champion(1);
  EXPECT_EQ(bot.primary, 5);
  EXPECT_EQ(bot.loadout_primary, 5);
  EXPECT_EQ(bot.secondary, 2);
  EXPECT_EQ(bot.special, 3);
  EXPECT_EQ(bot.stats, catalogue::plain_loadout_stats({5, 2, 3}));
  EXPECT_EQ(bot.position, glm::vec3(1.0f, 1.0f, -2.0f));
  EXPECT_EQ(bot.remote_target, bot.position);
  EXPECT_EQ(bot.health, 31.0f);
  EXPECT_EQ(bot.ink, 12.0f);
  EXPECT_EQ(bot.team, 1);
  EXPECT_EQ(bot.snapshot_age, 0.0f);
  // The brain must equal a default one, so nothing carries over into the new bot's decisions.
  EXPECT_EQ(*first.world.get<bots::BotBrain>(first.slots[1]), bots::BotBrain{});
}

TEST(SlotTakeover, TheBannerNamesTheDroppedPlayerWithItsReforgeMark) {
  PeerWorld first(FIRST, {FIRST, SECOND, THIRD});
  // Indexed by slot: a count of 2 puts two marks after the name of slot 2, shown as Champion 3.
  first.names.reforges[2] = 2;
  first.disconnect(THIRD);
  const std::optional<ui::BannerRequest> banner = first.last_banner();
  ASSERT_TRUE(banner);
  EXPECT_EQ(banner->text, "Champion 3 \u25C6\u25C6 dropped  -  a bot took over");
  EXPECT_EQ(banner->colour, glm::vec4(1.0f, 0.86f, 0.3f, 1.0f));
  EXPECT_EQ(banner->seconds, 2.5f);
}

TEST(SlotTakeover, APeerThatDroveNothingChangesNothing) {
  PeerWorld first(FIRST, {FIRST, SECOND});
  // THIRD is in the lobby but drives no slot, so an owner is still chosen, yet there is nothing to
  // hand over and no banner to show.
  first.lobby.members.push_back({THIRD});
  first.disconnect(THIRD);
  EXPECT_EQ(first.champion(1).controller, Controller::remote(SECOND));
  EXPECT_FALSE(first.last_banner());
}

}  // namespace
}  // namespace quillmere::testing
