// One bot's tick: perceive and share with the squad, decide, act out the chosen mode (where to
// go, what to look at, when to jump or fire on its own), aim, use its weapons, follow its route
// and write the champion's intent. It never moves the champion itself.
#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <optional>
#include <vector>

#include "bots/bot_brain.hpp"
#include "bots/bot_skill.hpp"
#include "bots/bot_view.hpp"
#include "bots/path_search.hpp"
#include "bots/squads.hpp"
#include "bots/tactical_spots.hpp"
#include "shared/bot_stats.hpp"
#include "shared/game_rng.hpp"
#include "sim/champion.hpp"

namespace quillmere::bots {

// A visible enemy this near gets a ping when it comes into view.
inline constexpr float PING_SIGHT_RANGE = 40.0f;

// Lists one bot's tick fills and the route search's buffers, kept from bot to bot and frame to
// frame so a steady tick allocates nothing. Nothing in them outlives the tick that fills them.
struct BotScratch {
  std::vector<glm::vec3> friends;
  std::vector<SpotThreat> threats;
  std::vector<std::uint32_t> threat_sectors;
  PathSearchScratch search;
};

// The bot's tick. The temperament arguments are the brain's own (the decision reads them
// there). Returns the point of an enemy the bot has just seen, for a ping.
std::optional<glm::vec3> drive_bot(const sim::Champion& champion, sim::Intent& intent,
                                   BotBrain& brain, const BotView& view, SquadTeam& team,
                                   const skill::BotTuning& tuning, float aggression, float caution,
                                   GameRng& rng, std::uint32_t& path_budget, BotScratch& scratch,
                                   BotStats& stats, float dt);

}  // namespace quillmere::bots
