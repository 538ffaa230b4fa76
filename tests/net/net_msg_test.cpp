// Peer messages byte for byte: known packets for every message and event kind, peer ids at
// both ends of their length, packets the decoder must refuse, and the list reservation bound.
#include "net/net_msg.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "eng/codec/codec.hpp"

namespace quillmere::testing {
namespace {

using eng::codec::Error;
using modes::GameMode;
using Bytes = std::vector<std::uint8_t>;

// Turns spaced hex text into bytes by pairing digits and skipping everything else, so spacing is
// free. An odd digit left at the end is dropped without an error.
Bytes hex(const std::string& text) {
  Bytes bytes;
  std::string digits;
  for (const char c : text) {
    // The cast matters because isxdigit is undefined for negative values, which a signed char can
    // hold.
    if (std::isxdigit(static_cast<unsigned char>(c)) == 0) continue;
    digits.push_back(c);
    if (digits.size() == 2) {
      bytes.push_back(static_cast<std::uint8_t>(std::stoul(digits, nullptr, 16)));
      digits.clear();
    }
  }
  return bytes;
}

// The trailing space is harmless to hex() and lets the result be joined directly to more bytes.
std::string repeat(const std::string& byte, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += byte + " ";
  return text;
}

// Zero bytes, then `tail` as the last bytes.
PeerId peer_ending(std::initializer_list<std::uint8_t> tail) {
  PeerId peer;
  // Counts back from the end, so {0x01, 0x23} lands in the last two bytes. A tail longer than the
  // id would start before the array.
  std::copy(tail.begin(), tail.end(), peer.bytes.end() - static_cast<std::ptrdiff_t>(tail.size()));
  return peer;
}

PeerId peer_starting(std::uint8_t first, std::uint8_t fill) {
  PeerId peer;
  // Fill comes first, since it would otherwise overwrite the leading byte.
  peer.bytes.fill(fill);
  peer.bytes.front() = first;
  return peer;
}

// Starts from an empty buffer, so the result holds this one message and nothing else.
Bytes written(const net::NetMsg& msg) {
  Bytes bytes;
  net::write_net_msg(msg, bytes);
  return bytes;
}

// The inner braces make the one-element event list and the outer ones the message around it.
net::SimEvents one_event(const net::SimEvent& event) { return net::SimEvents{{event}}; }

// `name` becomes part of the test name, so it must be unique within its suite and use only
// letters, digits and underscores. `bytes` is hex text for hex().
struct GoldenCase {
  std::string name;
  net::NetMsg msg;
  std::string bytes;
};

class Golden : public ::testing::TestWithParam<GoldenCase> {};

// The encoding is the expected packet, and decoding that packet gives a message that encodes to
// it again, so every field goes both ways in its place.
TEST_P(Golden, WritesTheKnownBytesAndReadsThemBack) {
  const GoldenCase& k = GetParam();
  const Bytes expected = hex(k.bytes);
  // Checked against fixed bytes first; a round trip alone would miss a writer and reader that
  // share the same mistake.
  EXPECT_EQ(written(k.msg), expected);
  const auto decoded = net::read_net_msg(expected);
  // Must stop the test here, because the lines below dereference the result.
  ASSERT_TRUE(decoded.has_value()) << eng::codec::error_name(decoded.error());
  EXPECT_EQ(decoded->index(), k.msg.index());
  // Comparing encodings instead of messages means the message types need no equality operator.
  EXPECT_EQ(written(*decoded), expected);
}

// Floats travel as four bytes, lowest first: 1.0 is 0x3F800000 and so appears as 00 00 80 3F.
const std::string ORIGIN_123 = "00 00 80 3F 00 00 00 40 00 00 40 40 ";
const std::string ZERO_VEC = "00 00 00 00 00 00 00 00 00 00 00 00 ";
const std::string UNIT_X = "00 00 80 3F 00 00 00 00 00 00 00 00 ";
// The sign is in the last byte of a float, so -1.0 differs from 1.0 only by BF in place of 3F.
const std::string MINUS_Z = "00 00 00 00 00 00 00 00 00 00 80 BF ";

// Integers use seven bits per byte, low group first, and signed ones are zigzag coded before that.
// In the splat, x = -150 becomes 299 and is written AB 02, while the unsigned seed 4660 is B4 24.
// The leading 05 01 01 is the message tag, the event count and the event kind. In the host state,
// a zone's owner is 01 followed by the team, or a lone 00 when there is none.
INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, Golden,
    ::testing::Values(GoldenCase{"paint_splat_event",
                                 one_event(paint::PaintSplat{-150, 20, 1234, 73, 1, 976005, 4660}),
                                 "05 01 01 AB 02 28 A4 13 49 01 85 C9 3B B4 24"},
                      GoldenCase{"match_start_one_player",
                                 net::MatchStart{{{peer_ending({0x01, 0x23}), 0, 0, 0, 3, 1, 2, 1}},
                                                 180.0f,
                                                 GameMode::PaintControl},
                                 "01 01 A3 02 00 00 00 03 01 02 01 00 00 34 43 00"},
                      GoldenCase{"lobby_info", net::LobbyInfo{3, 1, 2, 12, 0}, "00 03 01 02 0C 00"},
                      GoldenCase{"host_state_two_zones",
                                 net::HostState{{12.5f, 3.0f}, {{0.25f, 1}, {0.0f, std::nullopt}}},
                                 "04 00 00 48 41 00 00 40 40 02 00 00 80 3E 01 01 00 00 00 00 00"}),
    [](const auto& info) { return info.param.name; });

// A peer id is written as one 128-bit number whose first byte is the most significant, so leading
// zeros shorten it. Eighteen bytes of seven bits carry 126 bits and the nineteenth holds the top
// two, which is why all ones end in 03. A first byte of 0x40 sets only bit 126, giving eighteen 80
// bytes and then 01.
INSTANTIATE_TEST_SUITE_P(
    PeerIds, Golden,
    ::testing::Values(
        GoldenCase{"one_byte_id",
                   net::MatchStart{
                       {{peer_ending({0x01}), 1, 1, 0, 4, 5, 6, 0}}, 300.0f, GameMode::Harvest},
                   "01 01 01 01 01 00 04 05 06 00 00 00 96 43 04"},
        GoldenCase{
            "nineteen_byte_id_all_ones",
            net::MatchStart{
                {{peer_starting(0xFF, 0xFF), 7, 1, 3, 39, 17, 13, 2}}, 180.0f, GameMode::Knockout},
            "01 01 " + repeat("FF", 18) + "03 07 01 03 27 11 0D 02 00 00 34 43 01"},
        GoldenCase{
            "nineteen_byte_id_first_byte_40",
            net::MatchStart{
                {{peer_starting(0x40, 0x00), 0, 0, 0, 0, 0, 0, 0}}, 180.0f, GameMode::PaintControl},
            "01 01 " + repeat("80", 18) + "01 00 00 00 00 00 00 00 00 00 34 43 00"},
        GoldenCase{"empty_roster", net::MatchStart{{}, 180.0f, GameMode::PaintControl},
                   "01 00 00 00 34 43 00"}),
    [](const auto& info) { return info.param.name; });

// Covers the other message kinds, empty lists and numbers that need more than one byte: 300 is AC
// 02, 128 is 80 01 and perk flags of 0xFFFF are FF FF 03. Combat records carry their own tags, 00
// to 03, in front of their fields, so one list can mix all four kinds.
INSTANTIATE_TEST_SUITE_P(
    Variants, Golden,
    ::testing::Values(
        GoldenCase{"lobby_info_long_numbers", net::LobbyInfo{0, 0, 0, 300, 128},
                   "00 00 00 00 AC 02 80 01"},
        GoldenCase{"chosen_mode", net::ChosenMode{GameMode::Outposts}, "02 02"},
        GoldenCase{"vote", net::Vote{GameMode::Hotspot}, "03 03"},
        GoldenCase{"host_state_no_zones", net::HostState{{0.0f, 1.0f}, {}},
                   "04 00 00 00 00 00 00 80 3F 00"},
        GoldenCase{"no_events", net::SimEvents{}, "05 00"},
        GoldenCase{"snapshot_short_perks",
                   net::Snapshots{{{3,
                                    {1.0f, 2.0f, 3.0f},
                                    {0.0f, -1.0f, 0.0f},
                                    0.5f,
                                    -0.25f,
                                    100.0f,
                                    0x21,
                                    0x0A,
                                    5,
                                    0.75f}}},
                   "06 01 03 " + ORIGIN_123 +
                       "00 00 00 00 00 00 80 BF 00 00 00 00 00 00 00 3F 00 00 80 BE 00 00 C8 42 "
                       "21 0A 05 00 00 40 3F"},
        GoldenCase{"snapshot_full_perks",
                   net::Snapshots{{{0, {}, {}, 0.0f, 0.0f, 0.0f, 0x7F, 0x0F, 0xFFFF, 0.0f}}},
                   "06 01 00 " + ZERO_VEC + ZERO_VEC +
                       "00 00 00 00 00 00 00 00 00 00 00 00 7F 0F FF FF 03 00 00 00 00"},
        GoldenCase{"combat_all_records",
                   net::Combat{{net::ShotRecord{{1.0f, 2.0f, 3.0f}, {0.0f, 0.0f, -1.0f}, 1, 4},
                                net::ThrowRecord{{0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 0, 1.5f},
                                net::BeamRecord{{}, {0.0f, 0.0f, -1.0f}, 1},
                                net::DeviceRecord{9, {}, {1.0f, 0.0f, 0.0f}, 0, 5.0f, 2.0f}}},
                   "07 04 00 " + ORIGIN_123 + MINUS_Z + "01 04 " +
                       "01 00 00 00 00 00 00 80 3F 00 00 00 00 " + UNIT_X + "00 00 00 C0 3F " +
                       "02 " + ZERO_VEC + MINUS_Z + "01 " + "03 09 " + ZERO_VEC + UNIT_X +
                       "00 00 00 A0 40 00 00 00 40"},
        GoldenCase{"clock", net::Clock{61.0f}, "08 00 00 74 42"},
        GoldenCase{"match_end", net::MatchEnd{{12.5f, 3.0f}}, "09 00 00 48 41 00 00 40 40"}),
    [](const auto& info) { return info.param.name; });

// One case per event kind, tags 00 to 0A, with the splat taken to its limits. Zigzag maps -1 to 1,
// the largest int32 to 0xFFFFFFFE and the smallest to 0xFFFFFFFF, so all of them fit the five
// bytes a 32-bit number may take. The core value is 2 * 65536 + 3 = 131075, which is unsigned and
// goes out as 83 80 08.
INSTANTIATE_TEST_SUITE_P(
    EventKinds, Golden,
    ::testing::Values(
        GoldenCase{"spawned", one_event(net::Spawned{2, 1, 5}), "05 01 00 02 01 05"},
        GoldenCase{"paint_splat_extremes",
                   one_event(paint::PaintSplat{-1, std::numeric_limits<std::int32_t>::max(),
                                               std::numeric_limits<std::int32_t>::min(), 0xFFFF, 0,
                                               0xFFFFFFFF, 0}),
                   "05 01 01 01 FE FF FF FF 0F FF FF FF FF 0F FF FF 03 00 FF FF FF FF 0F 00"},
        GoldenCase{"hit", one_event(net::Hit{3, 6, 35.0f, catalogue::SlotKind::Secondary, true}),
                   "05 01 02 03 06 00 00 0C 42 01 01"},
        GoldenCase{"knockout", one_event(net::Knockout{3, 6, catalogue::SlotKind::Special}),
                   "05 01 03 03 06 02"},
        GoldenCase{"status", one_event(net::Status{4, net::StatusKind::SlowDrain, 2.5f}),
                   "05 01 04 04 02 00 00 20 40"},
        GoldenCase{"team_effect",
                   one_event(net::TeamEffect{1, net::TeamEffectKind::Armor, 8.0f, 50.0f}),
                   "05 01 05 01 01 00 00 00 41 00 00 48 42"},
        GoldenCase{"cataclysm", one_event(net::Cataclysm{1}), "05 01 06 01"},
        GoldenCase{"ability", one_event(net::Ability{{1.0f, 0.5f, -2.0f}, true, 0, 10.0f, 4.0f}),
                   "05 01 07 00 00 80 3F 00 00 00 3F 00 00 00 C0 01 00 00 00 20 41 00 00 80 40"},
        GoldenCase{"core", one_event(net::Core{2 * 65536 + 3, 5}), "05 01 08 83 80 08 05"},
        GoldenCase{"ping",
                   one_event(net::Ping{2, 1, callouts::PingKind::Backup, {0.0f, 1.0f, 0.0f}}),
                   "05 01 09 02 01 05 00 00 00 00 00 00 80 3F 00 00 00 00"},
        GoldenCase{"loadout_change", one_event(net::LoadoutChange{7, 39, 17, 13}),
                   "05 01 0A 07 27 11 0D"}),
    [](const auto& info) { return info.param.name; });

// Looks at the decoded fields directly, where the suites above compare only encodings.
TEST(Golden, DecodedFieldsLandWhereTheyBelong) {
  const auto splat = net::read_net_msg(hex("05 01 01 AB 02 28 A4 13 49 01 85 C9 3B B4 24"));
  ASSERT_TRUE(splat.has_value());
  // Refers into `splat`, which has to stay alive while the events are read.
  const auto& events = std::get<net::SimEvents>(*splat).events;
  ASSERT_EQ(events.size(), 1u);
  const auto& p = std::get<paint::PaintSplat>(events[0]);
  EXPECT_EQ(p.x, -150);
  EXPECT_EQ(p.y, 20);
  EXPECT_EQ(p.z, 1234);
  EXPECT_EQ(p.radius, 73);
  EXPECT_EQ(p.team, 1);
  // The stamp keeps a small number in its low four bits: 61000 * 16 + 5 = 976005, the value used
  // in the worked example.
  EXPECT_EQ(p.stamp, (61000u << 4) | 5u);
  EXPECT_EQ(p.seed, 4660);

  const auto start = net::read_net_msg(hex("01 01 A3 02 00 00 00 03 01 02 01 00 00 34 43 00"));
  ASSERT_TRUE(start.has_value());
  const auto& roster = std::get<net::MatchStart>(*start).roster;
  ASSERT_EQ(roster.size(), 1u);
  // A3 02 decodes to 291, which is 0x0123, so the two bytes land at the end of the id with zeros
  // before them.
  EXPECT_EQ(roster[0].peer, peer_ending({0x01, 0x23}));
  EXPECT_EQ(roster[0].primary, 3);
  EXPECT_EQ(roster[0].reforges, 1u);
}

TEST(Golden, ChannelsFollowTheMessage) {
  // Default-built messages are enough because the channel depends on the kind of message and not
  // on its contents. All ten kinds are listed, so a new one needs a row here.
  const std::vector<std::pair<net::NetMsg, net::Channel>> cases{
      {net::LobbyInfo{}, net::Channel::Reliable},   {net::MatchStart{}, net::Channel::Reliable},
      {net::ChosenMode{}, net::Channel::Reliable},  {net::Vote{}, net::Channel::Reliable},
      {net::HostState{}, net::Channel::Unreliable}, {net::SimEvents{}, net::Channel::Reliable},
      {net::Snapshots{}, net::Channel::Unreliable}, {net::Combat{}, net::Channel::Unreliable},
      {net::Clock{}, net::Channel::Unreliable},     {net::MatchEnd{}, net::Channel::Reliable},
  };
  for (const auto& [msg, channel] : cases) {
    EXPECT_EQ(net::message_channel(msg), channel) << msg.index();
  }
}

// Packets that are not what a well-formed writer produces but that the decoder takes.
TEST(Lenient, OverLongNumbersAndTrailingBytesAreAccepted) {
  // 83 00 holds 3 in its first seven bits and adds an empty group, so it reads as 3 like the
  // shorter form.
  const auto vote = net::read_net_msg(hex("03 83 00"));
  ASSERT_TRUE(vote.has_value());
  EXPECT_EQ(std::get<net::Vote>(*vote).mode, GameMode::Hotspot);

  // Here the tag itself is padded to five bytes, the most a 32-bit number may use. It still reads
  // as 3, a vote, and the following 02 is the mode.
  const auto tag = net::read_net_msg(hex("83 80 80 80 00 02"));
  ASSERT_TRUE(tag.has_value());
  EXPECT_EQ(std::get<net::Vote>(*tag).mode, GameMode::Outposts);

  // The message is complete after six bytes and the last three are ignored. Writing it again gives
  // only those six, so the extra bytes are not carried along.
  const auto info = net::read_net_msg(hex("00 03 01 02 0C 00 FF FF 0A"));
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(written(*info), hex("00 03 01 02 0C 00"));

  // Enumerations inside combat records read like the tag too.
  const auto device = net::read_net_msg(
      hex("07 01 03 89 00 " + ZERO_VEC + ZERO_VEC + "00 00 00 00 00 00 00 00 00"));
  ASSERT_TRUE(device.has_value());
  EXPECT_EQ(std::get<net::DeviceRecord>(std::get<net::Combat>(*device).records[0]).kind, 9);
}

// `error` is the exact failure expected, so a packet refused for another reason fails the test
// too.
struct BadCase {
  std::string name;
  std::string bytes;
  Error error;
};

class Malformed : public ::testing::TestWithParam<BadCase> {};

TEST_P(Malformed, IsRefusedWithItsFailure) {
  const BadCase& k = GetParam();
  const auto decoded = net::read_net_msg(hex(k.bytes));
  // The error may be read only from a failed result, so the test has to stop if the packet was
  // accepted.
  ASSERT_FALSE(decoded.has_value());
  EXPECT_EQ(decoded.error(), k.error) << eng::codec::error_name(decoded.error());
}

// Nine zero floats: position, velocity, yaw, pitch and health. With them in place a case can reach
// the flag bytes that follow.
const std::string SNAPSHOT_FLOATS = repeat("00", 36);

// The number cases sit one step past what fits. A fifth byte has room for four bits, so 0F is a
// valid number that fails only as an unknown tag, while 10 is BadNumber. The same edge is 03
// against 04 in the third byte of a 16-bit value and in the nineteenth of a peer id, and 01
// against 02 in the tenth byte of a list count. A count that fits but promises more entries than
// the packet holds is Truncated, even at its largest value.
INSTANTIATE_TEST_SUITE_P(
    Packets, Malformed,
    ::testing::Values(
        // Truncated anywhere.
        BadCase{"empty", "", Error::Truncated}, BadCase{"tag_cut_short", "80", Error::Truncated},
        BadCase{"lobby_info_cut_short", "00 03 01", Error::Truncated},
        BadCase{"float_cut_in_the_middle", "08 00 00 80", Error::Truncated},
        BadCase{"match_start_without_mode", "01 00 00 00 34 43", Error::Truncated},
        BadCase{"roster_entry_cut_short", "01 01 A3 02 00 00", Error::Truncated},
        BadCase{"event_list_longer_than_the_packet", "05 03 06 01 06 01", Error::Truncated},
        BadCase{"count_of_a_million_in_twenty_bytes", "01 C0 84 3D" + repeat("00", 16),
                Error::Truncated},
        BadCase{"largest_count", "07 FF FF FF FF FF FF FF FF FF 01 00", Error::Truncated},
        BadCase{"snapshot_cut_short", "06 01 00 " + repeat("00", 20), Error::Truncated},
        BadCase{"combat_record_cut_short", "07 01 02 " + repeat("00", 24), Error::Truncated},
        // Numbers longer or larger than their width.
        BadCase{"tag_fifth_byte_too_large", "80 80 80 80 10", Error::BadNumber},
        BadCase{"tag_six_bytes", "80 80 80 80 80 00", Error::BadNumber},
        BadCase{"level_too_long", "00 03 01 02 80 80 80 80 80 00", Error::BadNumber},
        BadCase{"list_count_eleven_bytes", "05 " + repeat("80", 10) + "00", Error::BadNumber},
        BadCase{"list_count_tenth_byte_2", "05 " + repeat("80", 9) + "02", Error::BadNumber},
        BadCase{"peer_id_nineteenth_byte_4", "01 01 " + repeat("FF", 18) + "04", Error::BadNumber},
        BadCase{"peer_id_twenty_bytes", "01 01 " + repeat("80", 19) + "00", Error::BadNumber},
        BadCase{"perk_flags_third_byte_4", "06 01 00 " + SNAPSHOT_FLOATS + "00 00 FF FF 04",
                Error::BadNumber},
        BadCase{"radius_third_byte_4", "05 01 01 00 00 00 FF FF 04", Error::BadNumber},
        BadCase{"splat_x_fifth_byte_16", "05 01 01 FF FF FF FF 10", Error::BadNumber},
        // Booleans and optional tags.
        BadCase{"hit_area_byte_2_fails_the_whole_list",
                "05 02 00 01 02 03 02 01 02 00 00 80 3F 00 02", Error::BadBool},
        BadCase{"ability_orientation_byte_2", "05 01 07 " + ZERO_VEC + "02", Error::BadBool},
        BadCase{"zone_owner_tag_2", "04 00 00 48 41 00 00 40 40 01 00 00 80 3E 02 01",
                Error::BadOptional},
        // Unknown tags and enumeration values.
        BadCase{"unknown_message_tag", "0A", Error::UnknownTag},
        BadCase{"largest_message_tag", "FF FF FF FF 0F", Error::UnknownTag},
        BadCase{"vote_mode_5", "03 05", Error::UnknownTag},
        BadCase{"chosen_mode_over_long_5", "02 85 00", Error::UnknownTag},
        BadCase{"match_start_mode_5", "01 00 00 00 34 43 05", Error::UnknownTag},
        BadCase{"event_kind_11", "05 02 06 01 0B", Error::UnknownTag},
        BadCase{"hit_slot_kind_3", "05 01 02 00 00 00 00 00 00 03 00", Error::UnknownTag},
        BadCase{"knockout_slot_kind_3", "05 01 03 00 00 03", Error::UnknownTag},
        BadCase{"status_kind_3", "05 01 04 00 03 00 00 00 00", Error::UnknownTag},
        BadCase{"team_effect_4", "05 01 05 00 04 00 00 00 00 00 00 00 00", Error::UnknownTag},
        BadCase{"ping_kind_6", "05 01 09 00 00 06 " + ZERO_VEC, Error::UnknownTag},
        BadCase{"combat_record_tag_4", "07 01 04", Error::UnknownTag},
        BadCase{"shot_model_5", "07 01 00 " + ZERO_VEC + ZERO_VEC + "00 05", Error::UnknownTag},
        BadCase{"device_kind_10", "07 01 03 0A", Error::UnknownTag}),
    [](const auto& info) { return info.param.name; });

TEST(ListReservation, NeverMoreThanThePacketCanHoldNorThanOneMebibyte) {
  // The arguments are the claimed count, the bytes left and the cap for the entry type. An entry
  // takes at least one byte, so a million entries in 17 bytes cannot be real and nothing is
  // reserved.
  EXPECT_EQ(net::detail::list_reservation(1000000, 17, 37449), 0u);
  EXPECT_EQ(net::detail::list_reservation(3, 3, 37449), 3u);
  // The packet could hold 50000 entries, so here the cap decides.
  EXPECT_EQ(net::detail::list_reservation(50000, 1u << 20, 37449), 37449u);
  // One mebibyte of decoded records each.
  EXPECT_EQ(net::detail::RESERVE_LIMIT<net::SimEvent>, 37449u);
  // The cap is 1048576 divided by the size of the decoded type, rounded down: 48 bytes give 21845
  // and 8 bytes give 131072. Adding a field to one of these types changes its number here.
  EXPECT_EQ(net::detail::RESERVE_LIMIT<net::PeerSnapshot>, 21845u);
  EXPECT_EQ(net::detail::RESERVE_LIMIT<net::ZoneEntry>, 131072u);
  // These two are held only to the one-mebibyte bound, so a change in their size does not break
  // the test.
  EXPECT_LE(net::detail::RESERVE_LIMIT<net::RosterEntry> * sizeof(net::RosterEntry), 1u << 20);
  EXPECT_LE(net::detail::RESERVE_LIMIT<net::CombatRecord> * sizeof(net::CombatRecord), 1u << 20);
}

}  // namespace
}  // namespace quillmere::testing
