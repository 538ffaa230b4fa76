// In-match streaming: what a frame sends, how a snapshot lands on the champion its sender drives
// (and on no other), how the host's clock is taken, and how a remote champion glides.
#include "net/match_sync.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "eng/app/app.hpp"
#include "eng/app/minimal_plugins.hpp"
#include "eng/ecs/query.hpp"
#include "eng/ecs/world.hpp"
#include "net/match_sync_systems.hpp"
#include "sim/champion_snapshots.hpp"

namespace quillmere::testing {
namespace {

// Comparisons with NaN are false, so a plain range or distance test can let it through or miss it.
// The cases that use it check that such input is handled on purpose.
constexpr float NAN_F = std::numeric_limits<float>::quiet_NaN();
// At this frame length the glide closes 12 / 60, a fifth of the gap, per call.
constexpr float FRAME = 1.0f / 60.0f;

// A smaller number gives a smaller id, and the smallest id in the room hosts. The tests choose
// numbers to make this peer host or not.
PeerId peer(std::uint8_t last) {
  PeerId id;
  id.bytes.back() = last;
  return id;
}

// The other fields keep their defaults. The tests below count on a health of 100 and on a position
// and target at the origin to tell an untouched champion from a changed one.
sim::Champion remote_champion(std::uint8_t slot, PeerId driver) {
  sim::Champion champion;
  champion.controller = Controller::remote(driver);
  champion.slot = slot;
  return champion;
}

// ---- What a frame sends ----

struct SyncCase {
  std::string name;
  // The defaults describe a host in the middle of a Knockout match, so each case names just what
  // differs from that.
  bool hosting = true;
  sim::MatchPhase phase = sim::MatchPhase::Playing;
  modes::GameMode mode = modes::GameMode::Knockout;
  bool signalling_lost = false;
  bool own_id_known = true;
  // Expected.
  bool match_end = false;
  bool clock = false;
  bool host_state = false;
  // Snapshots are expected unless a case says otherwise, as they do not depend on hosting; the
  // three messages above do.
  bool snapshots = true;
};

class FirstSyncFrame : public ::testing::TestWithParam<SyncCase> {};

TEST_P(FirstSyncFrame, SendsWhatTheRoleAndPhaseCallFor) {
  const SyncCase& c = GetParam();
  net::Lobby lobby;
  if (c.own_id_known) lobby.own_id = peer(5);
  // This peer is 5, so a member 9 leaves it the smallest id and thus the host, while a member 1
  // takes that role away.
  lobby.members.push_back({peer(c.hosting ? 9 : 1)});
  if (c.signalling_lost) lobby.error = "lost";
  sim::MatchClock clock = sim::match_start_clock(180.0f);
  clock.phase = c.phase;
  clock.elapsed = 42.0f;
  modes::ModeState mode = modes::new_mode_state(c.mode, 4, nullptr);
  mode.scores = {3.0f, 7.0f};

  // A new lobby's timers are already due, so this one call returns everything the role and phase
  // allow, without waiting out a period first.
  const net::MatchSyncSends sends = net::due_match_sync(lobby, clock, mode, 0.02f);

  EXPECT_EQ(sends.match_end.has_value(), c.match_end);
  EXPECT_EQ(sends.clock.has_value(), c.clock);
  EXPECT_EQ(sends.host_state.has_value(), c.host_state);
  EXPECT_EQ(sends.snapshots_due, c.snapshots);
  if (sends.clock) {
    EXPECT_EQ(sends.clock->elapsed, 42.0f);
  }
  if (sends.match_end) {
    EXPECT_EQ(sends.match_end->scores, (std::array<float, 2>{3.0f, 7.0f}));
  }
  if (sends.host_state) {
    EXPECT_EQ(sends.host_state->scores, (std::array<float, 2>{3.0f, 7.0f}));
    EXPECT_EQ(sends.host_state->zones.size(), mode.zones.size());
  }
}

// Score targets and zones travel as host state, which Paint Control does without. A finished host
// sends the match end in place of clock and host state but goes on with snapshots; once the phase
// is Over those stop too. Without its own id a peer cannot tell that it is the smallest, so it
// does not act as host.
INSTANTIATE_TEST_SUITE_P(
    MatchSync, FirstSyncFrame,
    ::testing::Values(
        SyncCase{.name = "HostPlayingWithScoreTarget", .clock = true, .host_state = true},
        SyncCase{.name = "HostInPaintControlSendsNoHostState",
                 .mode = modes::GameMode::PaintControl,
                 .clock = true},
        SyncCase{.name = "HostInOutpostsSendsItsZones",
                 .mode = modes::GameMode::Outposts,
                 .clock = true,
                 .host_state = true},
        SyncCase{.name = "HostCountingDownSendsOnlySnapshots", .phase = sim::MatchPhase::Countdown},
        SyncCase{.name = "HostFinishedSendsTheMatchEnd",
                 .phase = sim::MatchPhase::Finished,
                 .match_end = true},
        SyncCase{.name = "NonHostSendsOnlySnapshots", .hosting = false},
        SyncCase{.name = "UnknownOwnIdNeverHosts", .own_id_known = false},
        SyncCase{.name = "NothingOnceOver", .phase = sim::MatchPhase::Over, .snapshots = false},
        SyncCase{
            .name = "NothingAfterSignallingLoss", .signalling_lost = true, .snapshots = false}),
    [](const auto& info) { return info.param.name; });

TEST(MatchSync, TheMatchEndGoesOncePerMatch) {
  // With no members, this peer is the smallest id and therefore hosts.
  net::Lobby lobby;
  lobby.own_id = peer(1);
  sim::MatchClock clock = sim::match_start_clock(180.0f);
  clock.phase = sim::MatchPhase::Finished;
  const modes::ModeState mode = modes::new_mode_state(modes::GameMode::Knockout, 4, nullptr);
  EXPECT_TRUE(net::due_match_sync(lobby, clock, mode, FRAME).match_end);
  // The call itself sets the flag that silences the next one. The flag lives in the lobby, and
  // start_match_from_roster clears it for the following match.
  EXPECT_TRUE(lobby.end_sent);
  EXPECT_FALSE(net::due_match_sync(lobby, clock, mode, FRAME).match_end);
}

TEST(MatchSync, TimersRestartAtTheirPeriodsAndTheHostTimerStandsWhileNotHosting) {
  net::Lobby lobby;
  lobby.own_id = peer(1);
  sim::MatchClock clock = sim::match_start_clock(180.0f);
  clock.phase = sim::MatchPhase::Playing;
  const modes::ModeState mode = modes::new_mode_state(modes::GameMode::Knockout, 4, nullptr);
  // 0.03 s frames: snapshots at 0, 0.06, 0.12 ...; the host clock at 0 and then 0.51.
  std::vector<int> snapshot_frames;
  std::vector<int> clock_frames;
  for (int frame = 0; frame < 20; ++frame) {
    const net::MatchSyncSends sends = net::due_match_sync(lobby, clock, mode, 0.03f);
    if (sends.snapshots_due) snapshot_frames.push_back(frame);
    if (sends.clock) clock_frames.push_back(frame);
  }
  // A timer restarts at its full period and does not carry over the overshoot. With a period of
  // 0.05 s, frame 2 comes at 0.06 s and the next send is again two frames later; carrying the 0.01
  // s over would at times put sends on neighbouring frames.
  EXPECT_EQ(snapshot_frames, (std::vector<int>{0, 2, 4, 6, 8, 10, 12, 14, 16, 18}));
  // Sixteen frames, 0.48 s, are too short for the host's period, and seventeen, 0.51 s, are
  // enough.
  EXPECT_EQ(clock_frames, (std::vector<int>{0, 17}));

  // A member with a smaller id arrives: this peer stops hosting and its host timer stands.
  lobby.members.push_back({peer(0)});
  const float host_timer = lobby.host_timer;
  // Thirty frames make 0.9 s, longer than the host's period, so a timer that still ran would have
  // come due in this loop.
  for (int frame = 0; frame < 30; ++frame) {
    EXPECT_FALSE(net::due_match_sync(lobby, clock, mode, 0.03f).clock);
  }
  // Exact equality is meant: the timer is left alone, not run down and held at zero.
  EXPECT_EQ(lobby.host_timer, host_timer);
}

// ---- Snapshots land only where their sender drives ----

TEST(ReceiveSnapshots, TakeEveryStreamedFieldButTheDrawnPosition) {
  // The fields set here differ from what a new remote champion holds, so one that is lost on the
  // way shows in the comparison at the end.
  sim::Champion driven;
  driven.controller = Controller::bot();
  driven.slot = 3;
  driven.position = {4.0f, 1.0f, -2.0f};
  driven.velocity = {1.0f, 0.5f, -3.0f};
  driven.yaw = 0.7f;
  driven.pitch = -0.4f;
  driven.health = 61.0f;
  driven.step_distance = 0.8f;
  driven.submerged = true;
  driven.knocked_out = true;
  driven.rolling = true;
  driven.firing = true;
  driven.grounded = false;
  driven.armour = 25.0f;
  driven.active_special = sim::HOVER_SPECIAL;
  // Bits 2 and 12 are set, one in each of the two low bytes, so flags cut down to a single byte
  // would be noticed.
  driven.stats.perks.flags = 0x1004;
  const net::PeerSnapshot sent = sim::peer_snapshot_of(driven);

  sim::Champion remote = remote_champion(3, peer(7));
  net::apply_snapshot(remote, sent);

  // A snapshot moves the target and not the drawn position; smooth_remote then closes the gap over
  // the next frames.
  EXPECT_EQ(remote.position, glm::vec3(0.0f));
  EXPECT_EQ(remote.remote_target, driven.position);
  // The amount of armour, 25, is not streamed, just that there is some; the receiver stands in 1
  // for it. No shield was active, so its time stays 0.
  EXPECT_EQ(remote.armour, 1.0f);
  EXPECT_EQ(remote.shield_time, 0.0f);
  // Streaming the remote champion again gives what was sent, but for its drawn position.
  remote.position = driven.position;
  // Packing the received champion again compares the flags, such as submerged, rolling or firing,
  // as whole bit sets. A flag that apply_snapshot ignored would make the sets differ.
  const net::PeerSnapshot echoed = sim::peer_snapshot_of(remote);
  EXPECT_EQ(echoed.slot, sent.slot);
  EXPECT_EQ(echoed.velocity, sent.velocity);
  EXPECT_EQ(echoed.yaw, sent.yaw);
  EXPECT_EQ(echoed.pitch, sent.pitch);
  EXPECT_EQ(echoed.health, sent.health);
  EXPECT_EQ(echoed.state_bits, sent.state_bits);
  EXPECT_EQ(echoed.effect_bits, sent.effect_bits);
  EXPECT_EQ(echoed.perk_flags, sent.perk_flags);
  EXPECT_EQ(echoed.step_distance, sent.step_distance);
}

struct SnapshotCase {
  std::string name;
  // The defaults form a snapshot that is accepted: peer 7 writing to slot 3, which it drives.
  std::uint8_t sender = 7;
  std::uint8_t slot = 3;
  float x = 5.0f;
  float health = 40.0f;
  // Expected on the remote champion of slot 3 driven by peer 7.
  bool applied = true;
  float expected_health = 40.0f;
};

class ReceiveSnapshotCase : public ::testing::TestWithParam<SnapshotCase> {};

TEST_P(ReceiveSnapshotCase, ChangesOnlyTheSendersOwnSlot) {
  const SnapshotCase& c = GetParam();
  eng::World world;
  // Slot 0 is this peer's player, slot 3 peer 7's, slot 5 peer 8's.
  sim::Champion local;
  local.slot = 0;
  world.spawn(local);
  const eng::Entity seven = world.spawn(remote_champion(3, peer(7)));
  const eng::Entity eight = world.spawn(remote_champion(5, peer(8)));

  net::PeerSnapshot snapshot;
  snapshot.slot = c.slot;
  snapshot.position = {c.x, 1.0f, 2.0f};
  snapshot.health = c.health;
  eng::Query<sim::Champion&> champions(world, {});
  // The return value counts the snapshots that were applied, so a refused one shows as 0 as well
  // as by the unchanged champion.
  const std::size_t applied =
      net::receive_snapshots(champions, peer(c.sender), net::Snapshots{{snapshot}});

  const sim::Champion& target = *world.get<sim::Champion>(seven);
  EXPECT_EQ(applied, c.applied ? 1u : 0u);
  // A refused snapshot must leave no trace. When the position is not finite, the valid health of
  // 40 beside it is not taken either.
  EXPECT_EQ(target.health, c.applied ? c.expected_health : 100.0f);
  EXPECT_EQ(target.remote_target.x, c.applied ? c.x : 0.0f);
  // Peer 8's champion stays as it was in each case, also when peer 7 sends for slot 5 and when
  // peer 8 sends for a slot it does not drive.
  EXPECT_EQ(world.get<sim::Champion>(eight)->health, 100.0f);
}

// Bad values are treated in two ways: a health of 250 is clamped to 100 and the rest of the
// snapshot applied, while a position that is not finite rejects the snapshot as a whole.
INSTANTIATE_TEST_SUITE_P(
    MatchSync, ReceiveSnapshotCase,
    ::testing::Values(
        SnapshotCase{.name = "FromItsDriver"},
        SnapshotCase{.name = "HealthClampedIntoRange", .health = 250.0f, .expected_health = 100.0f},
        SnapshotCase{.name = "ForAnotherPeersSlot", .slot = 5, .applied = false},
        SnapshotCase{.name = "FromAPeerThatDoesNotDriveIt", .sender = 8, .applied = false},
        SnapshotCase{.name = "ForThisPeersOwnPlayer", .slot = 0, .applied = false},
        SnapshotCase{.name = "ForASlotBeyondTheMatch", .slot = 9, .applied = false},
        SnapshotCase{.name = "WithAPositionThatIsNotFinite", .x = NAN_F, .applied = false}),
    [](const auto& info) { return info.param.name; });

// ---- The host's clock ----

struct ClockCase {
  std::string name;
  // By default a peer that does not host receives a clock equal to its own and keeps playing at 10
  // s.
  sim::MatchPhase phase = sim::MatchPhase::Playing;
  float local = 10.0f;
  float received = 10.0f;
  bool in_match = true;
  bool hosting = false;
  sim::MatchPhase expected_phase = sim::MatchPhase::Playing;
  float expected_elapsed = 10.0f;
};

class ReceiveClockCase : public ::testing::TestWithParam<ClockCase> {};

TEST_P(ReceiveClockCase, FollowsTheHostBeyondTheTolerance) {
  const ClockCase& c = GetParam();
  sim::MatchClock clock = sim::match_start_clock(180.0f);
  clock.phase = c.phase;
  clock.elapsed = c.local;
  net::receive_clock(clock, net::Clock{c.received}, c.in_match, c.hosting);
  EXPECT_EQ(clock.phase, c.expected_phase);
  // The comparison is exact because a host time beyond the tolerance is adopted as it is, forwards
  // or backwards, and not blended in.
  EXPECT_EQ(clock.elapsed, c.expected_elapsed);
}

// A difference of 0.05 s is tolerated and one of 0.2 s is not. A received time also ends a
// countdown, but it does not reopen a finished match, even when it is 10 s behind. NaN and 500 s,
// which lies past the 180 s match, change neither phase nor time.
INSTANTIATE_TEST_SUITE_P(
    MatchSync, ReceiveClockCase,
    ::testing::Values(
        ClockCase{.name = "WithinTheToleranceIgnored", .received = 10.05f},
        ClockCase{.name = "BeyondItAdopted", .received = 10.2f, .expected_elapsed = 10.2f},
        ClockCase{.name = "BehindAdoptedToo", .received = 9.8f, .expected_elapsed = 9.8f},
        ClockCase{.name = "ACountdownStartsPlaying",
                  .phase = sim::MatchPhase::Countdown,
                  .local = 0.0f,
                  .received = 0.3f,
                  .expected_elapsed = 0.3f},
        ClockCase{.name = "AFinishedMatchStaysFinished",
                  .phase = sim::MatchPhase::Finished,
                  .local = 180.0f,
                  .received = 170.0f,
                  .expected_phase = sim::MatchPhase::Finished,
                  .expected_elapsed = 180.0f},
        ClockCase{.name = "OnTheHostIgnored", .received = 20.0f, .hosting = true},
        ClockCase{.name = "OutsideMatchIgnored", .received = 20.0f, .in_match = false},
        ClockCase{.name = "NotANumberIgnored",
                  .phase = sim::MatchPhase::Countdown,
                  .received = NAN_F,
                  .expected_phase = sim::MatchPhase::Countdown},
        ClockCase{.name = "PastTheMatchIgnored", .received = 500.0f}),
    [](const auto& info) { return info.param.name; });

// ---- The glide ----

struct GlideCase {
  std::string name;
  float start_x = 0.0f;
  float target_x = 0.0f;
  float dt = FRAME;
  float expected_x = 0.0f;
};

class SmoothRemoteCase : public ::testing::TestWithParam<GlideCase> {};

TEST_P(SmoothRemoteCase, SnapsFarAndBlendsNear) {
  const GlideCase& c = GetParam();
  sim::Champion champion = remote_champion(1, peer(2));
  champion.position = {c.start_x, 0.0f, 0.0f};
  champion.remote_target = {c.target_x, 0.0f, 0.0f};
  // The velocity is left at zero, so the target stands still during the call and the result is the
  // glide alone.
  net::smooth_remote(champion, c.dt);
  EXPECT_NEAR(champion.position.x, c.expected_x, 1e-5f);
  // The age grows by dt with each call. It is what later stops the extrapolation when no new
  // snapshot arrives.
  EXPECT_FLOAT_EQ(champion.snapshot_age, c.dt);
}

// A gap of 6 m is blended, to 1.2 m, while one of 10 m is jumped at once, where blending would
// give 2 m. The share closed is capped at 1: a frame of 0.25 s gives 12 x 0.25 = 3, which uncapped
// would carry the champion to 6 m, past its target at 2 m.
INSTANTIATE_TEST_SUITE_P(
    MatchSync, SmoothRemoteCase,
    ::testing::Values(
        GlideCase{.name = "TenMetresSnaps", .target_x = 10.0f, .expected_x = 10.0f},
        // 12 x dt of the gap: a fifth at 60 frames per second.
        GlideCase{.name = "TwoMetresCloseAFifth", .target_x = 2.0f, .expected_x = 0.4f},
        GlideCase{.name = "SixMetresStillBlend", .target_x = 6.0f, .expected_x = 1.2f},
        GlideCase{.name = "ALongFrameClosesAtMostTheWholeGap",
                  .target_x = 2.0f,
                  .dt = 0.25f,
                  .expected_x = 2.0f},
        GlideCase{.name = "APositionNotFiniteSnaps",
                  .start_x = NAN_F,
                  .target_x = 3.0f,
                  .expected_x = 3.0f}),
    [](const auto& info) { return info.param.name; });

// No snapshot arrives during this test, as when a sender falls silent. The target runs on with the
// last velocity for a short while and then stops, so a lost peer's champion does not drift away.
TEST(SmoothRemote, ExtrapolatesTheLastVelocityForFourTenthsThenSettles) {
  sim::Champion champion = remote_champion(1, peer(2));
  champion.velocity = {3.0f, 0.0f, 0.0f};
  std::vector<float> targets;
  for (int frame = 0; frame < 60; ++frame) {
    net::smooth_remote(champion, FRAME);
    targets.push_back(champion.remote_target.x);
  }
  // 0.4 s at 3 m/s, give or take the frame on which the age reaches 0.4 s.
  EXPECT_LE(targets.back(), 1.2f + 1e-4f);
  // One frame at 3 m/s is 0.05 m, so the target may come to rest anywhere from 1.15 to 1.2 m, plus
  // a little for rounding.
  EXPECT_GE(targets.back(), 1.2f - 3.0f * FRAME - 1e-4f);
  // Index 30 is about 0.52 s in, after the stop, so the target no longer changes. Indices 10 and
  // 20, about 0.18 and 0.35 s in, lie before it and must still show movement.
  EXPECT_EQ(targets[30], targets.back());
  EXPECT_GT(targets[20], targets[10]);
  // About 36 frames remain after the target stops, and each closes a fifth of the gap, so hardly
  // anything of the lag is left.
  EXPECT_NEAR(champion.position.x, champion.remote_target.x, 0.01f);
}

TEST(SmoothRemote, TheSystemMovesOnlyRemoteChampions) {
  eng::App app;
  app.add_plugins(eng::MinimalPlugins{});
  app.insert_resource(eng::TimeUpdateStrategy::manual(FRAME));
  app.add_systems(eng::Update, {eng::system<net::smooth_remote_champion>()});
  sim::Champion local;
  local.position = {1.0f, 0.0f, 0.0f};
  // The local champion gets a distant target too, so a system that failed to check the controller
  // would move it visibly.
  local.remote_target = {9.0f, 0.0f, 0.0f};
  const eng::Entity mine = app.world().spawn(local);
  sim::Champion remote = remote_champion(1, peer(2));
  remote.remote_target = {9.0f, 0.0f, 0.0f};
  const eng::Entity theirs = app.world().spawn(remote);
  app.update();
  app.update();
  EXPECT_EQ(app.world().get<sim::Champion>(mine)->position.x, 1.0f);
  // The 9 m gap lies between the 6 m that blends and the 10 m that snaps, so the check asks for
  // movement and not for a certain distance.
  EXPECT_GT(app.world().get<sim::Champion>(theirs)->position.x, 0.0f);
}

}  // namespace
}  // namespace quillmere::testing
