// The signalling server's command line.
#include "signal/server_options.hpp"

#include <gtest/gtest.h>

namespace {

using quillmere::signal::parse_server_options;
using quillmere::signal::ServerOptions;

// Checks parse_server_options, which takes the options without a program name and returns a
// variant: ServerOptions when the server can run, a string when it should not. One test reads the
// defaults and then a full set of given values; the other feeds it argument lists that must end in
// the string.
TEST(ServerOptions, DefaultsAndGivenValues) {
  // std::get throws if the parser returned the string instead, so an unexpected error fails the
  // test at this point.
  auto defaults = std::get<ServerOptions>(parse_server_options({}));
  EXPECT_EQ(defaults.host, "127.0.0.1");
  EXPECT_EQ(defaults.port, 3536);
  EXPECT_FALSE(defaults.id_base.has_value());
  EXPECT_FALSE(defaults.backlog.has_value());
  // The process tests that start a server without limits of their own count on these: 8 peers to a
  // room, and 16 connections, 8 handshakes and 4 rooms for an address.
  EXPECT_EQ(defaults.room_size, 8u);
  EXPECT_EQ(defaults.max_per_address, 16u);
  EXPECT_EQ(defaults.max_handshakes_per_address, 8u);
  EXPECT_EQ(defaults.max_rooms_per_address, 4u);
  EXPECT_EQ(defaults.max_message_bytes, 65536u);
  // Where a default was checked above, the value here differs from it, so an option that is parsed
  // but not stored shows up. 16 and 262144 are the largest values accepted for their options; the
  // next test refuses one more.
  const std::vector<std::pair<std::string, std::string>> pairs{
      {"--listen", "[::1]:0"},
      {"--id-base", "0x1f"},
      {"--idle-timeout", "2.5"},
      {"--output-cap", "1000"},
      {"--backlog", "50"},
      {"--handshake-timeout", "0.5"},
      {"--max-handshakes", "3"},
      {"--max-connections", "4"},
      {"--max-per-address", "5"},
      {"--max-rooms", "6"},
      {"--room-size", "16"},
      {"--max-handshakes-per-address", "7"},
      {"--max-rooms-per-address", "9"},
      {"--max-message", "262144"},
  };
  std::vector<std::string> args;
  for (const auto& [option, value] : pairs) {
    args.push_back(option);
    args.push_back(value);
  }
  auto given = std::get<ServerOptions>(parse_server_options(args));
  // The brackets keep the colons of the address apart from the one before the port, and are not
  // part of the host.
  EXPECT_EQ(given.host, "::1");
  // Zero is a valid port here, though a zero is refused for several other options.
  EXPECT_EQ(given.port, 0);
  EXPECT_EQ(given.id_base, 0x1fu);
  EXPECT_DOUBLE_EQ(given.idle_timeout_s, 2.5);
  EXPECT_EQ(given.output_cap_bytes, 1000u);
  EXPECT_EQ(given.backlog, 50);
  EXPECT_DOUBLE_EQ(given.handshake_timeout_s, 0.5);
  EXPECT_EQ(given.max_handshakes, 3u);
  EXPECT_EQ(given.max_connections, 4u);
  EXPECT_EQ(given.max_per_address, 5u);
  EXPECT_EQ(given.max_rooms, 6u);
  EXPECT_EQ(given.room_size, 16u);
  EXPECT_EQ(given.max_handshakes_per_address, 7u);
  EXPECT_EQ(given.max_rooms_per_address, 9u);
  EXPECT_EQ(given.max_message_bytes, 262144u);
  // Help wins over the valid option before it and takes the string side of the variant.
  EXPECT_EQ(std::get<std::string>(parse_server_options({"--max-rooms", "2", "--help"})), "");
}

TEST(ServerOptions, BadArgumentsAreErrors) {
  // Covers an option without its value, an address lacking a host or port, a port above 65535, an
  // unknown option, and numbers that are zero, negative, fractional, empty or just past their
  // limit.
  const std::vector<std::vector<std::string>> bad{{"--listen"},
                                                  {"--listen", "3536"},
                                                  {"--listen", "host:99999"},
                                                  {"--listen", ":3536"},
                                                  {"--id-base", "zz"},
                                                  {"--idle-timeout", "0"},
                                                  {"--output-cap", "-1"},
                                                  {"--colour", "blue"},
                                                  {"--backlog", "0"},
                                                  {"--handshake-timeout", "-1"},
                                                  {"--max-handshakes", "0"},
                                                  {"--max-connections", "x"},
                                                  {"--max-per-address", ""},
                                                  {"--max-rooms", "1.5"},
                                                  {"--max-handshakes-per-address", "0"},
                                                  {"--max-rooms-per-address", "-2"},
                                                  {"--max-message", "0"},
                                                  {"--max-message", "262145"},
                                                  {"--room-size", "17"},
                                                  {"--room-size", "0"}};
  for (const auto& args : bad) {
    // Checks which alternative comes back, not its text. args[0] labels a failure, so a row must
    // not be empty.
    EXPECT_TRUE(std::holds_alternative<std::string>(parse_server_options(args))) << args[0];
  }
}

}  // namespace
