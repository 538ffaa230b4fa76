// Specials: the full-meter gate, what each special does when it starts, the Sonic Lance,
// deploying devices, and the per-frame ability timers that end running specials.
#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <string_view>
#include <vector>

#include "abilities/intel.hpp"
#include "catalogue/catalogue.hpp"
#include "devices/device.hpp"
#include "eng/app/system_param.hpp"
#include "eng/core/time.hpp"
#include "eng/ecs/commands.hpp"
#include "eng/ecs/query.hpp"
#include "sim/champion.hpp"
#include "sim/hit_boxes.hpp"
#include "sim/match_clock.hpp"
#include "weapons/combat_context.hpp"
#include "weapons/combat_params.hpp"

namespace quillmere::abilities {

inline constexpr float SLAM_LEAP_SPEED = 15.0f;
// A Seismic Slam that never lands ends after this.
inline constexpr float SLAM_TIMEOUT = 5.0f;
// The landing blast waits this long after the leap, so the take-off frame does not count.
inline constexpr float SLAM_ARMING_SECONDS = 0.2f;
inline constexpr std::uint8_t CANNON_CHARGES = 3;
// Every enemy box within this of the lance's line is hit.
inline constexpr float LANCE_REACH = 0.8f;
inline constexpr float KO_BLAST_DAMAGE = 120.0f;
inline constexpr float KO_BLAST_RADIUS = 3.4f;

// The name the log uses for a special kind.
std::string_view special_kind_name(catalogue::SpecialKind kind);

// A full meter and nothing in the way: not remote, not knocked out or submerged, no EMP, no
// special running, and the match playing.
bool can_activate_special(const sim::Champion& champion, const sim::Intent& intent,
                          sim::MatchPhase phase);

// Starts the champion's special; the caller checked can_activate_special. The boxes are the
// frame's, for the lance.
void activate_special(weapons::CombatContext& ctx, sim::Champion& champion,
                      const sim::Intent& intent, const std::vector<sim::ChampionHitBox>& boxes);

// The Sonic Lance: a beam of the special's radius through walls that hits every enemy near its
// line once and paints the floor below it.
void fire_lance(weapons::CombatContext& ctx, const sim::Champion& champion, glm::vec3 muzzle,
                glm::vec3 aim, const std::vector<sim::ChampionHitBox>& boxes);

// Announces the device to other peers and queues it live.
void deploy_device(weapons::CombatContext& ctx, const devices::Device& description);

// Counts the recon timers down by dt, stopping at 0.
void step_intel(Intel& intel, float dt);

// One champion's ability and status timers for dt, the knock-out grenade and the end of its
// running special; a remote champion only loses its mark.
void update_champion_abilities(weapons::CombatContext& ctx, sim::Champion& champion, float dt,
                               const std::vector<sim::ChampionHitBox>& boxes);

void activate_specials(weapons::CombatParams params, eng::Commands commands,
                       eng::Query<sim::Champion&, const sim::Intent&> champions,
                       eng::Local<std::vector<sim::ChampionHitBox>> hit_boxes);

void update_abilities(eng::Res<eng::Time> time, weapons::CombatParams params,
                      eng::ResMut<Intel> intel, eng::Query<sim::Champion&> champions,
                      eng::Local<std::vector<sim::ChampionHitBox>> hit_boxes);

}  // namespace quillmere::abilities
