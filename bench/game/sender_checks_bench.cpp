// What judging one peer's events costs this peer per frame: a busy honest frame of eight
// champions (hits and paint from champions whose tracks hold a minute of snapshots), and a
// hostile frame of the most events a sender may send, every one a hit from out of reach.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "eng/core/line_limiter.hpp"
#include "net/sender_checks.hpp"

namespace {

namespace q = quillmere;
namespace net = quillmere::net;

constexpr double FRAME = 1.0 / 60.0;

struct Room {
  q::PeerId sender;
  std::vector<net::SlotOwner> owners;
  net::MatchLedger ledger;
  q::modes::ModeState mode;
  eng::log::LineLimiter warnings;
  double now = 0.0;

  Room() {
    sender.bytes.back() = 9;
    for (std::uint8_t slot = 0; slot < 8; ++slot) {
      const auto row = static_cast<std::uint8_t>(slot * 5);
      owners.push_back({slot,
                        static_cast<std::uint8_t>(slot % 2),
                        q::Controller::remote(sender),
                        {row, static_cast<std::uint8_t>(slot), 0}});
      ledger.note_items(slot, owners.back().rows);
    }
    // A minute of every champion running circles, as its snapshots would tell.
    for (int frame = 0; frame < 3600; ++frame) advance();
  }
  // Each champion runs a small circle of its own, 8 m from the next one's.
  glm::vec3 place(std::uint8_t slot) const {
    const float t = static_cast<float>(now) + slot;
    return {8.0f * slot - 28.0f + 2.0f * std::cos(t), 0.0f, 2.0f * std::sin(t)};
  }
  void advance() {
    now += FRAME;
    for (const net::SlotOwner& o : owners) ledger.note_position(o.slot, now, place(o.slot));
  }
  std::size_t judge(const std::vector<net::SimEvent>& events) {
    net::FrameLedger frames;
    const std::optional<net::DrivenSlots> driven = net::slots_driven_by(owners, sender);
    net::Admission a{frames.of(sender), driven, driven, owners, ledger, &mode, now, warnings};
    net::HeldEvents held{sender, {}, {}, std::nullopt};
    held.hold(events, now);
    return net::admit_events(held, a).size();
  }
};

net::SimEvent splat_at(std::uint8_t slot, glm::vec3 p) {
  q::paint::PaintSplat s;
  s.x = static_cast<std::int32_t>(p.x * 100.0f);
  s.z = static_cast<std::int32_t>(p.z * 100.0f);
  s.radius = 90;
  s.team = slot % 2;
  s.stamp = slot;
  return s;
}

void BM_HonestFrameOfEight(benchmark::State& state) {
  Room room;
  for (auto _ : state) {
    room.advance();
    std::vector<net::SimEvent> events;
    for (std::uint8_t slot = 0; slot < 8; ++slot) {
      events.push_back(net::Hit{static_cast<std::uint8_t>((slot + 1) % 8), slot, 5.0f,
                                q::catalogue::SlotKind::Primary, false});
      for (int i = 0; i < 6; ++i) events.push_back(splat_at(slot, room.place(slot)));
    }
    benchmark::DoNotOptimize(room.judge(events));
  }
}
BENCHMARK(BM_HonestFrameOfEight);

void BM_HostileFrameOfFarHits(benchmark::State& state) {
  Room room;
  // Slot 0's roller contact hits on slot 3, 24 m off; the sender has had its wait for reach,
  // so each is judged at once.
  room.owners[0].rows.primary = 24;
  room.ledger.note_items(0, room.owners[0].rows);
  room.ledger.of(room.sender).waited_out.set(static_cast<std::size_t>(net::WaitCause::Reach));
  const std::vector<net::SimEvent> events(
      net::SENDER_EVENTS_PER_FRAME, net::Hit{3, 0, 100.0f, q::catalogue::SlotKind::Primary, false});
  for (auto _ : state) {
    room.advance();
    benchmark::DoNotOptimize(room.judge(events));
  }
}
BENCHMARK(BM_HostileFrameOfFarHits)->Unit(benchmark::kMillisecond);

}  // namespace
