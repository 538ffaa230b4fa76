// Room names from request targets: one path segment, percent-decoded whole, 1 to 64 bytes of
// valid UTF-8 without control characters.
#include "signal/room_name.hpp"

#include <gtest/gtest.h>

namespace {

// Runs a table of raw request paths through room_from_path and compares each result with the
// expected name, or with nullopt for a refusal.
TEST(RoomName, PathsDecodeToValidNamesOnly) {
  struct Case {
    std::string path;
    std::optional<std::string> room;
  };
  // The 64-byte limit is tested on both sides. An encoded slash becomes part of the name, while a
  // raw one is refused. %C3 alone is an unfinished UTF-8 sequence, and %C2%9F is valid UTF-8 but a
  // control character.
  const Case cases[] = {
      {"/ABCD", "ABCD"},
      {"/A%20B", "A B"},
      {"/%C3%A9", "\xC3\xA9"},
      {"/a%2Fb", "a/b"},
      {"/a%2F..%2Fb", "a/../b"},
      {"/..", ".."},
      {"/%2E", "."},
      {"/a%3Fx=1%23%C3%A9", "a?x=1#\xC3\xA9"},
      {"/100%25", "100%"},
      {"/a/b", std::nullopt},
      {"/a/../b", std::nullopt},
      {"/a?x=1", std::nullopt},
      {"/a#b", std::nullopt},
      {"//", std::nullopt},
      {"http://host/a", std::nullopt},
      {"/" + std::string(64, 'x'), std::string(64, 'x')},
      {"/" + std::string(65, 'x'), std::nullopt},
      {"/", std::nullopt},
      {"", std::nullopt},
      {"/%FF", std::nullopt},
      {"/%C3", std::nullopt},
      {"/a%00", std::nullopt},
      {"/%1F", std::nullopt},
      {"/%7F", std::nullopt},
      {"/%C2%9F", std::nullopt},
      {"/%G0", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(quillmere::signal::room_from_path(c.path), c.room) << c.path;
  }
}

}  // namespace
