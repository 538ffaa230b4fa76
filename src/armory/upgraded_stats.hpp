// A primary's combat numbers as the Armory compares them: with the player's fitted upgrades.
#pragma once

#include <cstddef>

#include "catalogue/catalogue.hpp"
#include "profile/profile.hpp"

namespace quillmere::armory {

// The row's catalogue numbers times each fitted upgrade among its choices, in choice order;
// perks play no part. The row must be below 40.
catalogue::PrimaryStats upgraded_primary_stats(const profile::Profile& profile, std::size_t row);

}  // namespace quillmere::armory
