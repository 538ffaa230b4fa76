// The five modes as a test parameter, each case named by the mode's command-line name.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "shared/game_mode.hpp"

namespace quillmere::testing {

inline constexpr std::array<modes::GameMode, modes::MODE_COUNT> EVERY_MODE{
    modes::GameMode::PaintControl, modes::GameMode::Knockout, modes::GameMode::Outposts,
    modes::GameMode::Hotspot, modes::GameMode::Harvest};

inline std::string mode_case_name(const ::testing::TestParamInfo<modes::GameMode>& info) {
  return std::string(modes::mode_info(info.param).name);
}

}  // namespace quillmere::testing
