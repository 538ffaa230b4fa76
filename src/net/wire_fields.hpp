// Wire field order of the shared records that travel inside messages: the gameplay events and
// the champion snapshot. The combat records' order lives with their codec in weapons.
#pragma once

#include <tuple>

#include "eng/codec/codec.hpp"
#include "eng/codec/glm_fields.hpp"
#include "shared/paint_splat.hpp"
#include "shared/peer_snapshot.hpp"
#include "shared/sim_event.hpp"

namespace eng::codec {

// Gives the codec one ordered list of fields per record, as a tuple of references into the record
// itself. Self deduces to a const or a mutable record, so the same list can serve reading fields
// out and writing them in. The order is the message layout, so peers must share it: a reordered or
// dropped entry can still compile and yet change what the other side reads.
template <>
struct RecordFields<quillmere::net::Spawned> {
  template <class Self>
  static constexpr auto get(Self& e) {
    return std::tie(e.slot, e.team, e.spawn_index);
  }
};

template <>
struct RecordFields<quillmere::paint::PaintSplat> {
  template <class Self>
  static constexpr auto get(Self& e) {
    // The painting rule depends on the last three: team picks the cell value, a stamp lower than a
    // cell's own loses that cell, and seed shapes the noisy edge, so a peer needs the same values
    // to paint the same cells.
    return std::tie(e.x, e.y, e.z, e.radius, e.team, e.stamp, e.seed);
  }
};

template <>
struct RecordFields<quillmere::net::Hit> {
  template <class Self>
  static constexpr auto get(Self& e) {
    return std::tie(e.victim, e.attacker, e.damage, e.source, e.blast);
  }
};

template <>
struct RecordFields<quillmere::net::Knockout> {
  template <class Self>
  static constexpr auto get(Self& e) {
    return std::tie(e.victim, e.attacker, e.source);
  }
};

template <>
struct RecordFields<quillmere::net::Status> {
  template <class Self>
  static constexpr auto get(Self& e) {
    return std::tie(e.target, e.status, e.duration);
  }
};

template <>
struct RecordFields<quillmere::net::TeamEffect> {
  template <class Self>
  static constexpr auto get(Self& e) {
    return std::tie(e.team, e.effect, e.duration, e.power);
  }
};

template <>
struct RecordFields<quillmere::net::Cataclysm> {
  template <class Self>
  static constexpr auto get(Self& e) {
    // A single field still goes through std::tie, which gives a one-element tuple and keeps the
    // shape of the other records.
    return std::tie(e.team);
  }
};

template <>
struct RecordFields<quillmere::net::Ability> {
  template <class Self>
  static constexpr auto get(Self& e) {
    return std::tie(e.position, e.axis_z, e.team, e.life, e.length);
  }
};

template <>
struct RecordFields<quillmere::net::Core> {
  template <class Self>
  static constexpr auto get(Self& e) {
    return std::tie(e.core_id, e.picker);
  }
};

template <>
struct RecordFields<quillmere::net::Ping> {
  template <class Self>
  static constexpr auto get(Self& e) {
    return std::tie(e.sender, e.team, e.kind, e.position);
  }
};

template <>
struct RecordFields<quillmere::net::LoadoutChange> {
  template <class Self>
  static constexpr auto get(Self& e) {
    return std::tie(e.slot, e.primary, e.secondary, e.special);
  }
};

template <>
struct RecordFields<quillmere::net::PeerSnapshot> {
  template <class Self>
  static constexpr auto get(Self& s) {
    // Fields come from the snapshot by reference, so the tuple must not outlive it.
    return std::tie(s.slot, s.position, s.velocity, s.yaw, s.pitch, s.health, s.state_bits,
                    s.effect_bits, s.perk_flags, s.step_distance);
  }
};

}  // namespace eng::codec
