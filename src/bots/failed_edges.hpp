// What a bot does when it cannot reach the node of its next waypoint: the edges into that node
// are refused for a while and the route is dropped.
#pragma once

#include <cstdint>

#include "bots/bot_brain.hpp"
#include "bots/nav_graph.hpp"
#include "sim/champion.hpp"

namespace quillmere::bots {

inline constexpr float BLOCKED_EDGE_SECONDS = 8.0f;

// Blocks the edge from the node nearest the champion to `target` and every climb into `target`
// (each climb once), then empties the route.
void block_failed_edge(const sim::Champion& champion, BotBrain& brain, const NavGraph& nav,
                       std::uint32_t target);

}  // namespace quillmere::bots
