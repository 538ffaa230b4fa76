// What a team's squad can do in the current mode (a short weighted list of orders) and which of
// its bots takes which order.
#pragma once

#include <array>
#include <cstdint>
#include <glm/vec3.hpp>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "bots/bot_view.hpp"
#include "bots/squads.hpp"
#include "shared/game_mode.hpp"
#include "shared/game_rng.hpp"
#include "sim/champion.hpp"
#include "sim/match_clock.hpp"

namespace quillmere::bots {

// Order ids, stable across re-plans so that members and rallies can refer to them.
inline constexpr std::uint32_t ORDER_CENTRE = 1;
inline constexpr std::uint32_t ORDER_HUNT = 2;
inline constexpr std::uint32_t ORDER_FLANK = 3;
inline constexpr std::uint32_t ORDER_HOLD_CENTRE = 4;
// Zone i; in Hotspot 10 to 12 are the hot spot's and 13 its next stop.
inline constexpr std::uint32_t ORDER_ZONE_BASE = 10;
inline constexpr std::uint32_t ORDER_NEXT_STOP = 13;
// + place row.
inline constexpr std::uint32_t ORDER_PAINT_BASE = 100;
// + slot of the person escorted.
inline constexpr std::uint32_t ORDER_ESCORT_BASE = 200;
// + slot of the team-mate whose ping is answered.
inline constexpr std::uint32_t ORDER_PING_BASE = 300;
// + core id & 0xFFFFF.
inline constexpr std::uint32_t ORDER_CORE_BASE = 1000;

// A Paint order's weight factor, by the mode byte: painting matters most where paint scores.
inline constexpr std::array<float, modes::MODE_COUNT> PAINT_ORDER_FACTORS{1.0f, 0.3f, 0.4f, 0.4f,
                                                                          0.32f};

// Roles of a bot's primary: close range 0, long range 1, general purpose 2.
inline constexpr std::size_t BOT_ROLES = 3;

// Added to an order's score by its duty tag (rows, in SquadDuty order) and the bot's role.
inline constexpr std::array<std::array<float, BOT_ROLES>, std::variant_size_v<SquadDuty>>
    ROLE_BONUS{{
        {0.25f, 0.0f, 0.0f},   // Contest
        {-0.1f, 0.35f, 0.0f},  // Hold
        {0.0f, -0.25f, 0.3f},  // Paint
        {0.0f, 0.15f, 0.0f},   // Escort
        {0.35f, -0.3f, 0.0f},  // Flank
        {0.0f, 0.0f, 0.0f},    // Core
        {0.25f, 0.0f, 0.0f},   // Hunt
    }};

// 0 at the team's own end of the arena, 1 at the enemy's end (team 0 starts in the west).
float team_depth(std::uint8_t team, float x);

// An x deeper than 0.74 into the enemy's half is pulled back to that line.
float held_back_x(std::uint8_t team, float x);

// Elapsed play over the match length, 0 to 1.
float match_progress(const sim::MatchClock& clock);

// The role of the champion's primary weapon (its catalogue row taken modulo the table).
std::uint8_t bot_role(const sim::Champion& champion);

// Where a duty sends its member: every duty but Escort has a point.
std::optional<glm::vec3> duty_point(const SquadDuty& duty);

bool is_bot_slot(const SquadView& view, std::uint8_t slot);

// A painting area's score from its weight (1 per neutral node, 1.8 per enemy-painted one), the
// depth of its centroid and the match progress: the middle of the arena slightly on the enemy
// side is worth most, and late in the match any area is worth going for.
float paint_area_score(float weight, float depth, float progress);

// The lists one re-plan works in, kept from re-plan to re-plan so none allocates once they have
// grown. Nothing in them outlives the re-plan.
struct SquadPlanScratch {
  std::vector<SquadOrder> orders;
  std::vector<float> fresh_danger;
  // Per order, the members on it; the bots still to hand out.
  std::vector<std::uint32_t> manned;
  std::vector<const sim::Champion*> free_bots;
};

// The orders of one re-plan, in a fixed order: paint areas, the mode's orders, escorts of the
// team's people, answers to their pings; they replace orders' contents. Draws once, only in
// Knockout when the team stands evenly on both sides.
void build_squad_orders(const SquadView& view, const SquadTeam& team, GameRng& rng,
                        std::vector<SquadOrder>& orders);

// A free bot's score for an order before its random spread: the weight (by the manned factor
// once the order has as many members as it wants), the role bonus, the distance and the
// continuity head start.
float squad_order_score(const SquadOrder& order, bool manned, float manned_factor,
                        const sim::Champion& bot, const SquadMember& member);

// Keeps members on their orders for 5 s, then hands the free bots out greedily, one draw per
// scored (bot, order) pair and round. Works in the scratch's manned and free_bots.
void assign_squad_orders(const SquadView& view, SquadTeam& team, std::span<const SquadOrder> orders,
                         GameRng& rng, SquadPlanScratch& scratch);

}  // namespace quillmere::bots
