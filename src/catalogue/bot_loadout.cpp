// Role candidate lists and the bots' loadout draw.
#include "catalogue/bot_loadout.hpp"

#include "eng/core/check.hpp"

namespace quillmere::catalogue {

std::vector<std::size_t> bot_role_candidates(std::uint8_t role) {
  std::vector<std::size_t> rows;
  for (std::size_t i = 0; i < PRIMARIES.size(); ++i) {
    if (CLASS_ROLES[PRIMARIES[i].weapon_class] == role) rows.push_back(i);
  }
  return rows;
}

LoadoutItems pick_bot_loadout(GameRng& rng, std::uint8_t role) {
  CHECK(role < BOT_ROLE_COUNT, "bot role out of range");
  const std::vector<std::size_t> candidates = bot_role_candidates(role);
  CHECK(!candidates.empty(), "bot role without a primary");
  // The whole 32-bit values are reduced here, not the uniform form of other draws.
  const std::uint32_t primary_draw = rng.next();
  const std::uint32_t secondary_draw = rng.next();
  const std::uint32_t special_draw = rng.next();
  return LoadoutItems{
      static_cast<std::uint8_t>(candidates[primary_draw % candidates.size()]),
      static_cast<std::uint8_t>(secondary_draw % SECONDARIES.size()),
      static_cast<std::uint8_t>(special_draw % SPECIALS.size()),
  };
}

}  // namespace quillmere::catalogue
