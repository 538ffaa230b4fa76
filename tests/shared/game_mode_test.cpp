// Mode names from the command line and the mode table.
#include "shared/game_mode.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace quillmere::modes {
namespace {

// Checks how a game mode is found from text and from a byte. Text must match a name in full and in
// case, with no prefix or trailing space accepted. The table test goes from byte to mode to name
// and back, so table and parser have to agree.
struct NameCase {
  std::string_view text;
  std::optional<GameMode> expected;
};

TEST(ParseModeName, AcceptsOnlyTheExactLowercaseNames) {
  const NameCase cases[] = {
      {"paint", GameMode::PaintControl},
      {"knockout", GameMode::Knockout},
      {"outposts", GameMode::Outposts},
      {"hotspot", GameMode::Hotspot},
      {"harvest", GameMode::Harvest},
      {"Hotspot", std::nullopt},
      {"HOTSPOT", std::nullopt},
      {"hot", std::nullopt},
      {"", std::nullopt},
      {"hotspot ", std::nullopt},
  };
  for (const NameCase& c : cases)
    EXPECT_EQ(parse_mode_name(c.text), c.expected) << "'" << c.text << "'";
}

TEST(ModeTable, NamesRoundTripAndBytesPastTheTableAreNone) {
  for (std::uint8_t byte = 0; byte < MODE_COUNT; ++byte) {
    const auto mode = mode_from_byte(byte);
    ASSERT_TRUE(mode.has_value());
    EXPECT_EQ(parse_mode_name(mode_info(*mode).name), mode);
  }
  // The five modes take bytes 0 to 4, so 5 is the first without one, and a sixth mode would need a
  // higher number here.
  EXPECT_EQ(mode_from_byte(5), std::nullopt);
  EXPECT_EQ(mode_info(GameMode::Harvest).display_name, "Harvest");
  EXPECT_EQ(mode_info(GameMode::Hotspot).rules,
            "One zone that moves. Stand in it, unopposed, to score.");
}

}  // namespace
}  // namespace quillmere::modes
