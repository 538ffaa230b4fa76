// Decoded messages that mean nothing for the game are refused, clamped or replaced where they
// are applied, and well-formed ones pass untouched.
#include "net/message_checks.hpp"

#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "eng/core/log.hpp"
#include "sim/champion.hpp"

namespace quillmere::testing {
namespace {

using net::MessageFault;

// NaN and infinity need separate cases: infinity fails an ordinary upper bound, but NaN compares
// false with every number, so a check written only as "below the minimum or above the maximum"
// would let it pass.
constexpr float NAN_F = std::numeric_limits<float>::quiet_NaN();
constexpr float INF_F = std::numeric_limits<float>::infinity();

// Only the last byte varies, so two ids are equal exactly when their arguments are.
PeerId peer(std::uint8_t last) {
  PeerId id;
  id.bytes.back() = last;
  return id;
}

// Four players in the team pattern of a level-balanced roster.
net::MatchStart four_players() {
  // 180 seconds is finite and positive, so a length fault can come only from a case that changes
  // it.
  net::MatchStart msg{{}, 180.0f, modes::GameMode::Outposts};
  // Read with `indices`, slots 0 and 3 become team 0 places 0 and 1, and slots 1 and 2 become team
  // 1 places 0 and 1, so no two players share a place.
  const std::uint8_t teams[] = {0, 1, 1, 0};
  const std::uint8_t indices[] = {0, 0, 1, 1};
  for (std::uint8_t i = 0; i < 4; ++i) {
    msg.roster.push_back(
        {peer(static_cast<std::uint8_t>(10 + i)), i, teams[i], indices[i], 1, 2, 3, 0});
  }
  return msg;
}

// `change` edits a fresh valid roster, and an empty `fault` means the edited message must still be
// accepted.
struct RosterCase {
  std::string name;
  std::function<void(net::MatchStart&)> change;
  std::optional<MessageFault> fault;
};

TEST(MatchStartCheck, RefusesRostersThatCannotStartAMatch) {
  // The refused values sit just past the accepted ones: eight_players uses slot 7 and team index
  // 3, while slot 8, team 2 and team index 4 must fail.
  const std::vector<RosterCase> cases{
      {"as_built", [](net::MatchStart&) {}, std::nullopt},
      {"empty", [](net::MatchStart& m) { m.roster.clear(); }, std::nullopt},
      {"eight_players",
       [](net::MatchStart& m) {
         // Slots 4 to 7 become team and place (0,2), (1,2), (0,3) and (1,3), which fills both
         // teams to four.
         for (std::uint8_t i = 4; i < 8; ++i) {
           m.roster.push_back({peer(static_cast<std::uint8_t>(10 + i)), i,
                               static_cast<std::uint8_t>(i % 2), static_cast<std::uint8_t>(i / 2),
                               0, 0, 0, 0});
         }
       },
       std::nullopt},
      {"nine_players",
       [](net::MatchStart& m) {
         // The five extra entries all claim slot 0 as well, so expecting RosterTooLong also pins
         // that the length fault wins over DuplicateSlot.
         for (std::uint8_t i = 4; i < 9; ++i) {
           m.roster.push_back({peer(static_cast<std::uint8_t>(10 + i)), 0, 0, 0, 0, 0, 0, 0});
         }
       },
       MessageFault::RosterTooLong},
      {"slot_8", [](net::MatchStart& m) { m.roster[2].player_index = 8; }, MessageFault::BadSlot},
      {"slot_255", [](net::MatchStart& m) { m.roster[0].player_index = 255; },
       MessageFault::BadSlot},
      {"shared_slot", [](net::MatchStart& m) { m.roster[3].player_index = 1; },
       MessageFault::DuplicateSlot},
      {"shared_peer", [](net::MatchStart& m) { m.roster[3].peer = m.roster[0].peer; },
       MessageFault::DuplicatePeer},
      {"team_2", [](net::MatchStart& m) { m.roster[1].team = 2; }, MessageFault::BadTeam},
      {"team_index_4", [](net::MatchStart& m) { m.roster[1].team_index = 4; },
       MessageFault::BadTeamIndex},
      {"length_0", [](net::MatchStart& m) { m.length = 0.0f; }, MessageFault::BadLength},
      {"length_negative", [](net::MatchStart& m) { m.length = -180.0f; }, MessageFault::BadLength},
      {"length_nan", [](net::MatchStart& m) { m.length = NAN_F; }, MessageFault::BadLength},
      {"length_infinite", [](net::MatchStart& m) { m.length = INF_F; }, MessageFault::BadLength},
  };
  for (const RosterCase& k : cases) {
    SCOPED_TRACE(k.name);
    // Rebuilt for each case so that one edit cannot leak into the next.
    net::MatchStart msg = four_players();
    k.change(msg);
    EXPECT_EQ(net::match_start_fault(msg), k.fault);
  }
}

TEST(HostStateCheck, RefusesScoresProgressAndOwnersThatMeanNothing) {
  // Progress is signed and a zone may have no owner, so -0.5 and an empty owner both belong in the
  // accepted state.
  const net::HostState fine{{3.0f, 0.0f}, {{-0.5f, 0}, {1.0f, 1}, {0.0f, std::nullopt}}};
  EXPECT_EQ(net::host_state_fault(fine), std::nullopt);
  // Two cases put the bad zone second, behind a good one, so a check that stops at the first zone
  // fails here.
  const std::vector<std::pair<net::HostState, MessageFault>> cases{
      {{{NAN_F, 0.0f}, {}}, MessageFault::BadScore},
      {{{0.0f, INF_F}, {}}, MessageFault::BadScore},
      {{{0.0f, 0.0f}, {{0.0f, 0}, {NAN_F, std::nullopt}}}, MessageFault::BadProgress},
      {{{0.0f, 0.0f}, {{-INF_F, 1}}}, MessageFault::BadProgress},
      {{{0.0f, 0.0f}, {{0.5f, 0}, {0.5f, 2}}}, MessageFault::BadOwner},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(net::host_state_fault(cases[i].first), cases[i].second) << i;
  }
}

TEST(ClockCheck, AdoptsOnlyTimesBetweenZeroAndTheGraceAfterTheLength) {
  // With a length of 180 the accepted range reaches 182 inclusive: 182.0 passes and 182.1 does
  // not.
  const std::vector<std::pair<float, bool>> cases{
      {0.0f, true},    {90.0f, true},  {182.0f, true}, {-0.01f, false},
      {182.1f, false}, {NAN_F, false}, {INF_F, false}, {-INF_F, false},
  };
  for (const auto& [elapsed, fine] : cases) {
    EXPECT_EQ(net::clock_fault(net::Clock{elapsed}, 180.0f).has_value(), !fine) << elapsed;
  }
}

net::PeerSnapshot snapshot(std::uint8_t slot) {
  return {slot, {1.0f, 0.0f, 2.0f}, {0.0f, 0.0f, -3.0f}, 0.4f, 0.1f, 75.0f, 0x20, 0x02, 9, 0.3f};
}

// Non-finite values cost the whole entry, while finite values out of range are pulled to the
// nearest limit and the entry stays.
TEST(SnapshotCheck, DropsNonFiniteEntriesAndClampsHealthAndPitch) {
  std::vector<std::function<void(net::PeerSnapshot&)>> poisons{
      [](net::PeerSnapshot& s) { s.position.x = NAN_F; },
      [](net::PeerSnapshot& s) { s.position.z = INF_F; },
      [](net::PeerSnapshot& s) { s.velocity.y = NAN_F; },
      [](net::PeerSnapshot& s) { s.yaw = INF_F; },
      [](net::PeerSnapshot& s) { s.pitch = NAN_F; },
      [](net::PeerSnapshot& s) { s.health = NAN_F; },
      [](net::PeerSnapshot& s) { s.step_distance = -INF_F; },
  };
  net::Snapshots msg;
  msg.snapshots.push_back(snapshot(0));
  for (std::size_t i = 0; i < poisons.size(); ++i) {
    // The poisoned entries take slots 1 to 7, one bad float each, so every drop has a single
    // cause.
    net::PeerSnapshot bad = snapshot(static_cast<std::uint8_t>(1 + i));
    poisons[i](bad);
    msg.snapshots.push_back(bad);
  }
  net::PeerSnapshot wild = snapshot(6);
  wild.health = 250.0f;
  wild.pitch = 3.0f;
  msg.snapshots.push_back(wild);
  // The vector already holds its own copy of the first wild entry, so the same object can be
  // changed for the second.
  wild.slot = 7;
  wild.health = -20.0f;
  wild.pitch = -3.0f;
  msg.snapshots.push_back(wild);

  // The call edits the list in place and returns how many entries it dropped: ten go in, seven are
  // dropped, and three stay in their order.
  EXPECT_EQ(net::keep_usable_snapshots(msg), poisons.size());
  ASSERT_EQ(msg.snapshots.size(), 3u);
  EXPECT_EQ(msg.snapshots[0].slot, 0);
  EXPECT_EQ(msg.snapshots[0].health, 75.0f);
  EXPECT_EQ(msg.snapshots[0].pitch, 0.1f);
  EXPECT_EQ(msg.snapshots[0].perk_flags, 9);
  EXPECT_EQ(msg.snapshots[1].slot, 6);
  EXPECT_EQ(msg.snapshots[1].health, 100.0f);
  EXPECT_EQ(msg.snapshots[1].pitch, sim::MAX_PITCH);
  EXPECT_EQ(msg.snapshots[2].slot, 7);
  EXPECT_EQ(msg.snapshots[2].health, 0.0f);
  EXPECT_EQ(msg.snapshots[2].pitch, -sim::MAX_PITCH);
}

TEST(MatchEndCheck, NonFiniteFinalScoresKeepTheLocalOnes) {
  // The fallback works per team: a NaN for team 0 beside 12 gives 7 and 12, not the whole local
  // pair.
  const std::array<float, 2> local{7.0f, 9.0f};
  EXPECT_EQ(net::match_end_scores(net::MatchEnd{{3.0f, 12.0f}}, local),
            (std::array<float, 2>{3.0f, 12.0f}));
  EXPECT_EQ(net::match_end_scores(net::MatchEnd{{NAN_F, 12.0f}}, local),
            (std::array<float, 2>{7.0f, 12.0f}));
  EXPECT_EQ(net::match_end_scores(net::MatchEnd{{3.0f, -INF_F}}, local),
            (std::array<float, 2>{3.0f, 9.0f}));
}

TEST(DroppedPacketLog, NamesTheSenderWithTheChannelsTextOnceASecond) {
  auto sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(4);
  // Only the message text is kept, because a timestamp would make the exact comparison below
  // impossible.
  sink->set_pattern("%v");
  const auto logger = eng::log::logger("quillmere::net");
  // The logger is shared by name, so the sink added here must come off again before the test ends;
  // pop_back relies on it still being the last one.
  logger->sinks().push_back(sink);
  PeerId sender;
  sender.bytes.front() = 0xAB;
  sender.bytes.back() = 0x01;
  eng::log::LineLimiter warnings;
  // Times are passed in as numbers, so the one-second limit is tested without waiting. The next
  // call has the same time and sender but another channel, and must still be logged.
  net::log_dropped_packet(warnings, 0.0, net::Channel::Reliable, sender);
  net::log_dropped_packet(warnings, 0.0, net::Channel::Unreliable, sender);
  // The same sender and channel again within the second: held back.
  net::log_dropped_packet(warnings, 0.5, net::Channel::Reliable, sender);
  logger->sinks().pop_back();
  EXPECT_EQ(sink->last_formatted(),
            (std::vector<std::string>{
                "dropping malformed reliable packet from ab000000000000000000000000000001\n",
                "dropping malformed packet from ab000000000000000000000000000001\n"}));
}

}  // namespace
}  // namespace quillmere::testing
