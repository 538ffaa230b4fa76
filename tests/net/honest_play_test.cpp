// What honest play makes passes the sender checks at once: every event and combat record of a
// bots-only match in each mode, judged as if one peer drove all eight champions, is neither
// refused nor held back.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "eng/core/line_limiter.hpp"
#include "eng/core/time.hpp"
#include "eng/ecs/query.hpp"
#include "net/sender_checks.hpp"
#include "shared/event_bus.hpp"
#include "support/bot_match.hpp"
#include "support/every_mode.hpp"

namespace quillmere::testing {
namespace {

constexpr float MATCH_SECONDS = 60.0f;

struct Judged {
  std::size_t events = 0;
  std::size_t records = 0;
  std::size_t refused = 0;
  std::size_t waited = 0;
};

class HonestBots : public ::testing::TestWithParam<modes::GameMode> {};

TEST_P(HonestBots, EveryEventAndRecordOfTheirMatchPassesTheSenderChecksAtOnce) {
  BotMatch match(GetParam(), MATCH_SECONDS);
  PeerId sender;
  sender.bytes.back() = 9;
  net::MatchLedger ledger;
  eng::log::LineLimiter warnings;
  Judged judged;
  // After the frame's systems, before the next frame drops what no room sent.
  const auto judge = [&](eng::World& world) {
    const double now = world.resource<eng::Time>()->real_elapsed_secs();
    std::vector<net::SlotOwner> owners;
    eng::Query<const sim::Champion&> champions(world, {});
    for (auto [entity, c] : champions) {
      owners.push_back({c.slot,
                        c.team,
                        Controller::remote(sender),
                        {c.primary, c.secondary, c.special},
                        c.downs});
      ledger.note_items(c.slot, owners.back().rows);
      // As its snapshots would tell: where each champion stands.
      ledger.note_position(c.slot, now, c.position);
    }
    ledger.note_cores(*world.resource<modes::ModeState>(), now);
    const std::optional<net::DrivenSlots> driven = net::slots_driven_by(owners, sender);
    net::FrameLedger frames;
    net::Admission a{
        frames.of(sender), driven, driven, owners, ledger, world.resource<modes::ModeState>(), now,
        warnings};
    net::EventBus& bus = *world.resource_mut<net::EventBus>();
    net::HeldEvents held{sender, {}, {}, std::nullopt};
    held.hold(std::exchange(bus.outgoing, {}), now);
    const std::size_t sent = held.events.size();
    const std::size_t kept = net::admit_events(held, a).size();
    judged.events += sent;
    judged.waited += held.events.size();
    judged.refused += sent - kept - held.events.size();
    std::vector<net::CombatRecord> records = std::exchange(bus.outgoing_combat, {});
    judged.records += records.size();
    judged.refused += records.size() - net::admit_records(records, a).size();
  };
  match.suite().runner().app().add_systems(eng::Last, {eng::system(judge, "judge_outgoing")});
  ASSERT_TRUE(match.play(static_cast<int>((MATCH_SECONDS + 10.0f) * 60.0f)));
  EXPECT_GT(judged.events, 1000u);
  EXPECT_GT(judged.records, 100u);
  EXPECT_EQ(judged.refused, 0u);
  EXPECT_EQ(judged.waited, 0u);
}

INSTANTIATE_TEST_SUITE_P(EveryMode, HonestBots, ::testing::ValuesIn(EVERY_MODE), mode_case_name);

}  // namespace
}  // namespace quillmere::testing
