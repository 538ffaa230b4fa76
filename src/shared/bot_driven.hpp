// The mark of a champion that a bot brain steers, inserted with the brain: local input leaves
// such a champion's intent alone. On the shared floor because input sits below the bots.
#pragma once

namespace quillmere::bots {

struct BotDriven {};

}  // namespace quillmere::bots
