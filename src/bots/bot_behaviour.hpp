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

// One bot and what its tick reads: the shared view, its squad, its tuning and the game's draws.
struct BotTick {
  const sim::Champion& champion;
  sim::Intent& intent;
  BotBrain& brain;
  const BotView& view;
  SquadTeam& team;
  const skill::BotTuning& tuning;
  GameRng& rng;
  float dt = 0.0f;
};

// What the frame's bots share, one after the other: the route searches left this frame, the
// scratch lists and the statistics.
struct BotTickShared {
  std::uint32_t& path_budget;
  BotScratch& scratch;
  BotStats& stats;
};

// The bot's tick. Returns the point of an enemy the bot has just seen, for a ping.
std::optional<glm::vec3> drive_bot(const BotTick& bot, const BotTickShared& shared);

}  // namespace quillmere::bots
