// A room of eight peers plays a short match of every mode, each champion driven by a bot as
// "--bot-pilot" drives it and carrying a loadout at the edge of the rules through its player's
// profile: no peer refuses anything another sends, and every peer ends with one result.
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <map>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "catalogue/loadout_stats.hpp"
#include "net/peer_order.hpp"
#include "profile/loadout_resolution.hpp"
#include "shared/combat_record.hpp"
#include "shared/event_bus.hpp"
#include "shared/match_result.hpp"
#include "sim/match_xp.hpp"
#include "support/every_mode.hpp"
#include "support/log_capture.hpp"
#include "support/online_room.hpp"
#include "support/stress_loadouts.hpp"

namespace quillmere::testing {
namespace {

constexpr float LENGTH = 45.0f;
// Countdown, play, the follower's grace and the finish hold, with room to spare.
constexpr int FRAME_LIMIT = 60 * 80;
constexpr std::size_t LOG_LINES = 4096;
// Bot pilots that see only people beside them escort each other, and in Harvest the teams would
// never meet: the players call a push on the middle this often, as the ping button sends it.
constexpr float PUSH_CALL_SECONDS = 10.0f;
constexpr glm::vec3 MIDDLE{0.0f, 2.5f, 0.0f};

// What one peer sent in its match, by event and record kind.
struct SentKinds {
  std::array<std::size_t, std::variant_size_v<net::SimEvent>> events{};
  std::array<std::size_t, std::variant_size_v<net::CombatRecord>> records{};
};

template <class T>
std::size_t event_kind() {
  return net::SimEvent{T{}}.index();
}

template <class T>
std::size_t record_kind() {
  return net::CombatRecord{T{}}.index();
}

// What every peer sent of one kind.
template <std::size_t N>
std::size_t total(const std::vector<SentKinds>& sent, std::array<std::size_t, N> SentKinds::*kinds,
                  std::size_t kind) {
  std::size_t sum = 0;
  for (const SentKinds& peer : sent) sum += (peer.*kinds)[kind];
  return sum;
}

// Per loadout: the downs of its champion, the walls, devices, throws and cores it sent, and its
// secondary and special uses.
std::string usage(OnlineRoom& room, const std::vector<SentKinds>& sent) {
  std::string text;
  for (std::size_t p = 0; p < room.size(); ++p) {
    const sim::MatchXp& xp = room.peer(p).runner().resource<sim::MatchXp>();
    const SentKinds& k = sent[p];
    text += fmt::format(
        "{}: downed {}, walls {}, devices {}, throws {}, cores {}, secondary {}, special {}\n",
        STRESS_LOADOUTS[p].name, k.events[event_kind<net::Knockout>()],
        k.events[event_kind<net::Ability>()], k.records[record_kind<net::DeviceRecord>()],
        k.records[record_kind<net::ThrowRecord>()], k.events[event_kind<net::Core>()],
        xp.secondary_uses, xp.special_uses);
  }
  return text;
}

// The warnings with each sender's peer id replaced by its loadout's name.
std::string named_lines(const std::vector<std::string>& lines,
                        const std::map<std::string, std::string>& names) {
  std::string text;
  for (std::string line : lines) {
    for (const auto& [id, name] : names) {
      for (std::size_t at = line.find(id); at != std::string::npos; at = line.find(id))
        line.replace(at, id.size(), "\"" + name + "\"");
    }
    text += line;
  }
  return text;
}

const sim::Champion* local_champion(const std::vector<sim::Champion>& champions) {
  const auto it = std::find_if(champions.begin(), champions.end(),
                               [](const sim::Champion& c) { return c.controller.is_local(); });
  return it == champions.end() ? nullptr : &*it;
}

void call_push(MatchRunner& runner) {
  const std::vector<sim::Champion> champions = runner.champions();
  if (const sim::Champion* local = local_champion(champions)) {
    net::push_sim_event(runner.resource<net::EventBus>(),
                        net::Ping{local->slot, local->team, callouts::PingKind::Push, MIDDLE});
  }
}

// On entering its match, the peer's own champion carries its player's resolved loadout, and the
// others' the rows their players announced.
void expect_start_loadouts(MatchRunner& runner, std::span<const profile::Profile> profiles,
                           std::size_t peer) {
  const std::vector<sim::Champion> champions = runner.champions();
  ASSERT_EQ(champions.size(), profiles.size());
  const sim::Champion* local = local_champion(champions);
  ASSERT_NE(local, nullptr);
  const profile::Profile& own = profiles[peer];
  EXPECT_EQ(local->stats, profile::resolve_active_loadout(own)) << STRESS_LOADOUTS[peer].name;
  EXPECT_NE(local->stats,
            catalogue::plain_loadout_stats(profile::active_loadout_items(own, own.active)))
      << STRESS_LOADOUTS[peer].name;
  for (const sim::Champion& c : champions) {
    const profile::Profile& theirs = profiles[c.slot];
    EXPECT_EQ((catalogue::LoadoutItems{c.primary, c.secondary, c.special}),
              profile::active_loadout_items(theirs, theirs.active))
        << "slot " << int{c.slot};
  }
}

// How the room's links delay what they carry, in frames of each receiver: at once, or with
// the gameplay events a few frames behind the snapshots, or the snapshots behind the events.
struct Links {
  const char* name = "instant";
  int reliable = 0;
  int unreliable = 0;
};

constexpr Links INSTANT{};
constexpr Links EVENTS_LATE{"events_late", 9, 2};
constexpr Links SNAPSHOTS_LATE{"snapshots_late", 2, 12};

struct StressCase {
  modes::GameMode mode = modes::GameMode::PaintControl;
  Links links;
};

void PrintTo(const StressCase& c, std::ostream* out) {
  *out << modes::mode_info(c.mode).name << " over " << c.links.name << " links";
}

std::string stress_case_name(const ::testing::TestParamInfo<StressCase>& info) {
  return fmt::format("{}_{}", modes::mode_info(info.param.mode).name, info.param.links.name);
}

std::vector<StressCase> every_mode_at_once() {
  std::vector<StressCase> cases;
  for (const modes::GameMode mode : EVERY_MODE) cases.push_back({mode, INSTANT});
  return cases;
}

class StressRoom : public ::testing::TestWithParam<StressCase> {};

TEST_P(StressRoom, NoPeerRefusesWhatTheOthersSendAndAllEndWithOneResult) {
  const modes::GameMode mode = GetParam().mode;
  RoomPlay play{Pilot::Bot, {}};
  for (const StressLoadout& loadout : STRESS_LOADOUTS)
    play.profiles.push_back(stress_profile(loadout));
  ASSERT_FALSE(HasFailure());
  const std::vector<profile::Profile> profiles = play.profiles;

  LogCapture warnings("quillmere::net", LOG_LINES, spdlog::level::warn);
  LogCapture results("quillmere", LOG_LINES, spdlog::level::info);
  OnlineRoom room(STRESS_LOADOUTS.size(), LENGTH, mode, std::move(play));
  room.hub().delay(0, GetParam().links.reliable);
  room.hub().delay(1, GetParam().links.unreliable);
  // The room joins in peer id order and the levels are equal: peer i plays slot i.
  std::vector<SentKinds> sent(room.size());
  for (std::size_t p = 0; p < room.size(); ++p) {
    // After the frame's systems, before the next frame's poll sends what they pushed.
    const auto tally = [&sent, p](eng::World& world) {
      const net::EventBus& bus = *world.resource<net::EventBus>();
      for (const net::SimEvent& e : bus.outgoing) ++sent[p].events[e.index()];
      for (const net::CombatRecord& r : bus.outgoing_combat) ++sent[p].records[r.index()];
    };
    room.peer(p).runner().app().add_systems(eng::Last, {eng::system(tally, "tally_sent")});
  }

  std::vector<bool> started(room.size(), false);
  std::vector<float> next_call(room.size(), 0.0f);
  const bool over = room.play_to_over(FRAME_LIMIT, [&] {
    for (std::size_t p = 0; p < room.size(); ++p) {
      if (!room.peer(p).in_match()) continue;
      MatchRunner& runner = room.peer(p).runner();
      if (!started[p]) {
        started[p] = true;
        expect_start_loadouts(runner, profiles, p);
      }
      const sim::MatchClock& clock = runner.resource<sim::MatchClock>();
      if (clock.phase == sim::MatchPhase::Playing && clock.elapsed >= next_call[p]) {
        next_call[p] += PUSH_CALL_SECONDS;
        call_push(runner);
      }
    }
  });
  ASSERT_TRUE(over);

  std::map<std::string, std::string> names;
  for (std::size_t p = 0; p < room.size(); ++p) {
    names[net::peer_text(*room.peer(p).runner().resource<net::Lobby>().own_id)] =
        std::string(STRESS_LOADOUTS[p].name);
  }
  EXPECT_EQ(warnings.lines().size(), 0u) << named_lines(warnings.lines(), names);

  std::vector<std::string> result_lines;
  for (const std::string& line : results.lines()) {
    if (line.starts_with("RESULT ")) result_lines.push_back(line);
  }
  ASSERT_EQ(result_lines.size(), room.size()) << fmt::format("{}", fmt::join(result_lines, ""));
  const MatchResult& first = room.peer(0).runner().resource<MatchResult>();
  for (std::size_t p = 0; p < room.size(); ++p) {
    const MatchResult& result = room.peer(p).runner().resource<MatchResult>();
    EXPECT_EQ(result_lines[p], result_lines[0]);
    EXPECT_EQ(room.final_paint(p), room.final_paint(0)) << STRESS_LOADOUTS[p].name;
    EXPECT_EQ(result.scores, first.scores) << STRESS_LOADOUTS[p].name;
    EXPECT_EQ(result.coverage, first.coverage) << STRESS_LOADOUTS[p].name;
  }

  // The stress items were used: knock-outs (where resupply, salvager, spiteful and bloodhound
  // act), walls, devices, throws and specials; in Harvest, cores picked up.
  std::uint32_t specials = 0;
  for (std::size_t p = 0; p < room.size(); ++p)
    specials += room.peer(p).runner().resource<sim::MatchXp>().special_uses;
  const std::string used = usage(room, sent);
  EXPECT_GT(total(sent, &SentKinds::events, event_kind<net::Knockout>()), 0u) << used;
  EXPECT_GT(total(sent, &SentKinds::events, event_kind<net::Ability>()), 0u) << used;
  EXPECT_GT(total(sent, &SentKinds::records, record_kind<net::DeviceRecord>()), 0u) << used;
  EXPECT_GT(total(sent, &SentKinds::records, record_kind<net::ThrowRecord>()), 0u) << used;
  EXPECT_GT(specials, 0u) << used;
  if (mode == modes::GameMode::Harvest) {
    EXPECT_GT(total(sent, &SentKinds::events, event_kind<net::Core>()), 0u) << used;
  }
}

INSTANTIATE_TEST_SUITE_P(EveryMode, StressRoom, ::testing::ValuesIn(every_mode_at_once()),
                         stress_case_name);
// Links that keep the two channels apart in time, in the modes where knock-outs and cores
// cross between peers most.
INSTANTIATE_TEST_SUITE_P(Lagged, StressRoom,
                         ::testing::Values(StressCase{modes::GameMode::Knockout, EVENTS_LATE},
                                           StressCase{modes::GameMode::Harvest, EVENTS_LATE},
                                           StressCase{modes::GameMode::Harvest, SNAPSHOTS_LATE}),
                         stress_case_name);

}  // namespace
}  // namespace quillmere::testing
