// Round trips, exact bytes and malformed inputs of the compact binary encoding.
#include "eng/codec/codec.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "eng/codec/glm_fields.hpp"

namespace {

namespace codec = eng::codec;
using Bytes = std::vector<std::uint8_t>;
using codec::Error;

// A small message family shaped like the game's peer messages.
enum class GameMode : std::uint8_t { PaintControl, Knockout, Outposts, Hotspot, Harvest };
// The count is one past the last enumerator: Harvest is 4, so a decoded 5 is the first value
// refused with UnknownTag. A new mode must raise it, or the mode's own encoding would not decode.
constexpr std::uint64_t codec_enum_count(GameMode) { return 5; }

// This enum has no codec_enum_count, so only its one-byte underlying type limits it. The malformed
// table uses that: 0x80 0x02 reads as 256, which does not fit, and gives UnknownTag.
enum class Unbounded : std::uint8_t { A, B };

struct LobbyInfo {
  std::uint8_t primary = 0;
  std::uint8_t secondary = 0;
  std::uint8_t special = 0;
  std::uint32_t level = 0;
  std::uint32_t reforges = 0;
  // The tuple of references fixes both which fields are sent and their order on the wire, so
  // moving an entry changes the bytes. Taking auto& lets one function serve a const record being
  // encoded and a mutable one being decoded.
  static constexpr auto codec_fields(auto& s) {
    return std::tie(s.primary, s.secondary, s.special, s.level, s.reforges);
  }
  // The round-trip checks rely on this member-by-member equality, and std::variant uses it to
  // compare two NetMsg values that hold the same alternative.
  bool operator==(const LobbyInfo&) const = default;
};

struct RosterEntry {
  // As a base-128 number this takes one to nineteen bytes, so an entry has no fixed encoded size;
  // the id 291 takes two.
  codec::u128 peer = 0;
  std::uint8_t player_index = 0;
  std::uint8_t team = 0;
  std::uint8_t team_index = 0;
  std::uint8_t primary = 0;
  std::uint8_t secondary = 0;
  std::uint8_t special = 0;
  std::uint32_t reforges = 0;
  static constexpr auto codec_fields(auto& s) {
    return std::tie(s.peer, s.player_index, s.team, s.team_index, s.primary, s.secondary, s.special,
                    s.reforges);
  }
  bool operator==(const RosterEntry&) const = default;
};

struct MatchStart {
  std::vector<RosterEntry> roster;
  float length = 0;
  GameMode mode = GameMode::PaintControl;
  static constexpr auto codec_fields(auto& s) { return std::tie(s.roster, s.length, s.mode); }
  bool operator==(const MatchStart&) const = default;
};

struct Vote {
  GameMode mode = GameMode::PaintControl;
  static constexpr auto codec_fields(auto& s) { return std::tie(s.mode); }
  bool operator==(const Vote&) const = default;
};

struct Zone {
  float progress = 0;
  // An absent owner is a single 0x00 byte; a present one is 0x01 followed by the value. With the
  // four bytes of progress, a Zone takes five or six bytes.
  std::optional<std::uint8_t> owner;
  static constexpr auto codec_fields(auto& s) { return std::tie(s.progress, s.owner); }
  bool operator==(const Zone&) const = default;
};

struct HostState {
  float score0 = 0;
  float score1 = 0;
  std::vector<Zone> zones;
  static constexpr auto codec_fields(auto& s) { return std::tie(s.score0, s.score1, s.zones); }
  bool operator==(const HostState&) const = default;
};

struct SpawnNote {
  std::uint8_t slot = 0;
  std::uint8_t team = 0;
  std::uint8_t point = 0;
  static constexpr auto codec_fields(auto& s) { return std::tie(s.slot, s.team, s.point); }
  bool operator==(const SpawnNote&) const = default;
};

struct PaintSplat {
  // Signed coordinates are zigzagged before the base-128 split, so small negative values stay
  // short: -150 takes two bytes, not five.
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t z = 0;
  std::uint16_t radius = 0;
  std::uint8_t team = 0;
  std::uint32_t stamp = 0;
  std::uint16_t seed = 0;
  static constexpr auto codec_fields(auto& s) {
    return std::tie(s.x, s.y, s.z, s.radius, s.team, s.stamp, s.seed);
  }
  bool operator==(const PaintSplat&) const = default;
};

struct Hit {
  std::uint8_t victim = 0;
  std::uint8_t attacker = 0;
  float damage = 0;
  std::uint8_t weapon = 0;
  bool area = false;
  static constexpr auto codec_fields(auto& s) {
    return std::tie(s.victim, s.attacker, s.damage, s.weapon, s.area);
  }
  bool operator==(const Hit&) const = default;
};

struct Ability {
  glm::vec3 position{};
  bool along_z = false;
  static constexpr auto codec_fields(auto& s) { return std::tie(s.position, s.along_z); }
  bool operator==(const Ability&) const = default;
};

using SimEvent = std::variant<SpawnNote, PaintSplat, Hit, Ability>;

struct SimEvents {
  // Each event is written as its index in SimEvent followed by its fields, so a PaintSplat starts
  // with 0x01. Reordering the variant's alternatives changes the bytes, and index 4 is the first
  // unknown kind.
  std::vector<SimEvent> events;
  static constexpr auto codec_fields(auto& s) { return std::tie(s.events); }
  bool operator==(const SimEvents&) const = default;
};

struct Chat {
  std::string text;
  std::vector<std::uint8_t> blob;
  // std::vector<bool> hands out proxy objects instead of bool references, so its elements cannot
  // be read and filled quite like those of the other vectors.
  std::vector<bool> flags;
  std::vector<std::int64_t> deltas;
  std::optional<std::string> note;
  static constexpr auto codec_fields(auto& s) {
    return std::tie(s.text, s.blob, s.flags, s.deltas, s.note);
  }
  bool operator==(const Chat&) const = default;
};

// Tags 0..6 like the game's message tags.
using NetMsg = std::variant<LobbyInfo, MatchStart, GameMode, Vote, HostState, SimEvents, Chat>;

// Starts from an empty buffer because encode_into appends, so the result holds the bytes of this
// value and nothing else.
template <class T>
Bytes encoded(const T& value) {
  Bytes out;
  codec::encode_into(out, value);
  return out;
}

// Decodes from an exact-size heap copy so that the sanitizers see any read past the end.
template <class T>
codec::Result<T> decoded(const Bytes& bytes) {
  Bytes exact(bytes.begin(), bytes.end());
  return codec::decode_from<T>(exact);
}

// Checks both directions against the same literal bytes. Decoding starts from expected rather than
// from the encoder's output, so matching mistakes in the two halves cannot cancel out.
template <class T>
void expect_round_trip(const T& value, const Bytes& expected) {
  SCOPED_TRACE(::testing::PrintToString(expected));
  EXPECT_EQ(encoded(value), expected);
  auto back = decoded<T>(expected);
  // A failed ASSERT returns from this helper only. That keeps the next line from dereferencing an
  // empty result, while the calling test carries on with its next check.
  ASSERT_TRUE(back.has_value()) << codec::error_name(back.error());
  EXPECT_EQ(*back, value);
}

// Each byte carries seven bits, lowest group first, with the top bit set while more follow. 976005
// is 5 + 73 * 128 + 59 * 16384, giving 0x85 0xC9 0x3B. The maxima show what the last byte may
// hold: two bits for 16-bit numbers, four for 32-bit and one for 64-bit.
TEST(CodecPrimitives, UnsignedIntegersUseLeb128) {
  expect_round_trip<std::uint16_t>(0, {0x00});
  expect_round_trip<std::uint16_t>(127, {0x7F});
  expect_round_trip<std::uint16_t>(128, {0x80, 0x01});
  expect_round_trip<std::uint16_t>(0xFFFF, {0xFF, 0xFF, 0x03});
  expect_round_trip<std::uint32_t>(976005, {0x85, 0xC9, 0x3B});
  expect_round_trip<std::uint32_t>(0xFFFFFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F});
  expect_round_trip<std::uint64_t>(0, {0x00});
  expect_round_trip<std::uint64_t>(std::numeric_limits<std::uint64_t>::max(),
                                   {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01});
}

TEST(CodecPrimitives, U128UsesLeb128UpToNineteenBytes) {
  expect_round_trip<codec::u128>(1, {0x01});
  expect_round_trip<codec::u128>(291, {0xA3, 0x02});
  const codec::u128 max = ~codec::u128{0};
  // Eighteen bytes carry 126 of the 128 bits, so the nineteenth holds just the top two, 0x03 at
  // most.
  Bytes max_bytes(18, 0xFF);
  max_bytes.push_back(0x03);
  expect_round_trip(max, max_bytes);
  // A peer id whose first byte is 0x40 needs all nineteen bytes.
  const codec::u128 high = codec::u128{0x40} << 120;
  // The value is bit 126 alone: the first eighteen groups are zero but keep their continuation
  // bit, and the set bit lands lowest in the nineteenth byte.
  Bytes high_bytes(18, 0x80);
  high_bytes.push_back(0x01);
  expect_round_trip(high, high_bytes);
}

// Zigzag maps n >= 0 to 2n and n < 0 to -2n - 1, so the sign ends up in the lowest bit. -150
// becomes 299, which is 43 + 2 * 128 and so 0xAB 0x02. The extremes fill the unsigned width: the
// 32-bit minimum becomes 0xFFFFFFFF.
TEST(CodecPrimitives, SignedIntegersZigZag) {
  struct Case {
    std::int32_t value;
    Bytes bytes;
  };
  const Case cases[] = {
      {0, {0x00}},
      {-1, {0x01}},
      {1, {0x02}},
      {-2, {0x03}},
      {2, {0x04}},
      {-150, {0xAB, 0x02}},
      {20, {0x28}},
      {1234, {0xA4, 0x13}},
      {std::numeric_limits<std::int32_t>::max(), {0xFE, 0xFF, 0xFF, 0xFF, 0x0F}},
      {std::numeric_limits<std::int32_t>::min(), {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    expect_round_trip(c.value, c.bytes);
  }
  expect_round_trip<std::int16_t>(-32768, {0xFF, 0xFF, 0x03});
  expect_round_trip<std::int16_t>(32767, {0xFE, 0xFF, 0x03});
  // A signed byte goes through zigzag and base 128 too, unlike std::uint8_t: -128 becomes 255 and
  // takes two bytes.
  expect_round_trip<std::int8_t>(-128, {0xFF, 0x01});
  expect_round_trip<std::int64_t>(std::numeric_limits<std::int64_t>::min(),
                                  {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01});
  expect_round_trip<std::int64_t>(std::numeric_limits<std::int64_t>::max(),
                                  {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01});
}

TEST(CodecPrimitives, BytesAndBoolsAreOneByte) {
  expect_round_trip<std::uint8_t>(0, {0x00});
  // Unsigned bytes are stored raw; as a base-128 number 255 would need 0xFF 0x01.
  expect_round_trip<std::uint8_t>(255, {0xFF});
  expect_round_trip(true, {0x01});
  expect_round_trip(false, {0x00});
  expect_round_trip(GameMode::Harvest, {0x04});
  expect_round_trip(std::optional<std::uint8_t>{}, {0x00});
  expect_round_trip(std::optional<std::uint8_t>{1}, {0x01, 0x01});
  expect_round_trip(std::string("hi"), {0x02, 'h', 'i'});
}

TEST(CodecPrimitives, FloatsAreRawLittleEndianBitExact) {
  expect_round_trip(12.5f, {0x00, 0x00, 0x48, 0x41});
  expect_round_trip(180.0f, {0x00, 0x00, 0x34, 0x43});
  // -0.0f == 0.0f holds, so the byte comparison is what checks the sign bit here.
  expect_round_trip(-0.0f, {0x00, 0x00, 0x00, 0x80});
  expect_round_trip(std::numeric_limits<float>::infinity(), {0x00, 0x00, 0x80, 0x7F});
  expect_round_trip(1.0, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F});
  // NaN does not compare equal, so check its bits, payload included.
  const Bytes nan_bytes = {0x01, 0x23, 0xC5, 0xFF};
  auto nan = decoded<float>(nan_bytes);
  ASSERT_TRUE(nan.has_value());
  EXPECT_TRUE(std::isnan(*nan));
  EXPECT_EQ(encoded(*nan), nan_bytes);
  const Bytes dnan = {0x0F, 0, 0, 0, 0, 0, 0xF8, 0x7F};
  auto dn = decoded<double>(dnan);
  ASSERT_TRUE(dn.has_value());
  EXPECT_EQ(encoded(*dn), dnan);
}

// Padding groups of zero add nothing to the value: 0x83 0x80 0x00 is still 3 and stays within the
// three bytes a 16-bit number may take. The encoder writes the shortest form, so these inputs
// cannot go through expect_round_trip.
TEST(CodecPrimitives, OverLongNumbersWithinBoundsAreAccepted) {
  EXPECT_EQ(*decoded<std::uint32_t>({0x80, 0x00}), 0u);
  EXPECT_EQ(*decoded<std::uint16_t>({0x83, 0x80, 0x00}), 3u);
  EXPECT_EQ(*decoded<NetMsg>({0x03, 0x83, 0x00}), NetMsg(Vote{GameMode::Hotspot}));
}

// The byte layouts the peer protocol documents for its messages.
TEST(CodecRecords, MessagesMatchTheirDocumentedBytes) {
  // 0x05 is the SimEvents tag, then come a count of 1 and kind 1 for PaintSplat. The fields follow
  // with no separators: three zigzagged coordinates, radius 0x49, team 0x01, then stamp and seed
  // in three and two bytes.
  SimEvents splat{{PaintSplat{-150, 20, 1234, 73, 1, 976005, 4660}}};
  expect_round_trip(NetMsg(splat), {0x05, 0x01, 0x01, 0xAB, 0x02, 0x28, 0xA4, 0x13, 0x49, 0x01,
                                    0x85, 0xC9, 0x3B, 0xB4, 0x24});

  MatchStart start{{RosterEntry{291, 0, 0, 0, 3, 1, 2, 1}}, 180.0f, GameMode::PaintControl};
  expect_round_trip(NetMsg(start), {0x01, 0x01, 0xA3, 0x02, 0x00, 0x00, 0x00, 0x03, 0x01, 0x02,
                                    0x01, 0x00, 0x00, 0x34, 0x43, 0x00});

  expect_round_trip(NetMsg(LobbyInfo{3, 1, 2, 12, 0}), {0x00, 0x03, 0x01, 0x02, 0x0C, 0x00});

  // After tag 4 and the two scores, 0x02 counts the zones. The first ends in 0x01 0x01 for owner
  // 1, the second in a lone 0x00 for no owner.
  HostState host{12.5f, 3.0f, {Zone{0.25f, 1}, Zone{0.0f, std::nullopt}}};
  expect_round_trip(NetMsg(host), {0x04, 0x00, 0x00, 0x48, 0x41, 0x00, 0x00, 0x40, 0x40, 0x02, 0x00,
                                   0x00, 0x80, 0x3E, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00});

  // Default values are still written out: tag, zero count, four float bytes and mode make seven
  // bytes.
  expect_round_trip(NetMsg(MatchStart{}), {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00});
}

TEST(CodecRecords, NestedRecordsVariantsAndSequencesRoundTrip) {
  // These check encoder and decoder against each other instead of against fixed bytes. The delta 1
  // << 40 needs more than 32 bits, and the default Chat covers empty sequences and an absent note.
  const std::vector<NetMsg> messages = {
      SimEvents{{SpawnNote{1, 0, 2}, Hit{3, 4, 25.5f, 2, true},
                 Ability{glm::vec3(1.5f, -2.0f, 3.25f), true}, PaintSplat{}}},
      Chat{"hello", {0, 1, 255}, {true, false, true}, {-5, 1LL << 40}, "n"},
      Chat{},
      GameMode::Outposts,
  };
  for (const NetMsg& message : messages) {
    SCOPED_TRACE(message.index());
    Bytes bytes = encoded(message);
    auto back = decoded<NetMsg>(bytes);
    ASSERT_TRUE(back.has_value()) << codec::error_name(back.error());
    EXPECT_EQ(*back, message);
  }
}

TEST(CodecRecords, BytesAfterACompleteValueAreLeftUnread) {
  const Bytes bytes = {0x00, 0x03, 0x01, 0x02, 0x0C, 0x00, 0xEE, 0xFF};
  codec::Reader reader(bytes);
  NetMsg message;
  // Decoding through a Reader stops at the end of the value, after the tag and five one-byte
  // fields, so the caller decides what the last two bytes mean.
  ASSERT_TRUE(codec::decode(reader, message));
  EXPECT_EQ(message, NetMsg(LobbyInfo{3, 1, 2, 12, 0}));
  EXPECT_EQ(reader.remaining(), 2u);
}

TEST(CodecWriter, AppendsAfterExistingBytesAndEndsExact) {
  Bytes buffer = {0xAA};
  codec::encode_into(buffer, std::uint32_t{300});
  EXPECT_EQ(buffer, (Bytes{0xAA, 0xAC, 0x02}));
  {
    codec::Writer writer(buffer);
    codec::encode(writer, std::string(100, 'x'));
    writer.finish();
    // finish() leaves the vector at its exact size: three earlier bytes, one length byte (100 is
    // below 128) and the text.
    EXPECT_EQ(buffer.size(), 3u + 1u + 100u);
    codec::encode(writer, true);
  }
  // The writer is still usable after finish(), and the one-byte bool brings 104 to 105. The size
  // is read only once the writer has gone out of scope.
  EXPECT_EQ(buffer.size(), 105u);
  EXPECT_EQ(buffer.back(), 0x01);
}

struct MalformedCase {
  const char* name;
  Bytes bytes;
  Error error;
  // Holds an instance of failure_of, so a single table can cover inputs for many target types.
  std::function<std::optional<Error>(const Bytes&)> decode;
};

// The sense is inverted: an empty optional means that decoding succeeded.
template <class T>
std::optional<Error> failure_of(const Bytes& bytes) {
  auto result = decoded<T>(bytes);
  if (result.has_value()) return std::nullopt;
  return result.error();
}

Bytes repeated(std::size_t n, std::uint8_t byte, std::initializer_list<std::uint8_t> tail) {
  Bytes out(n, byte);
  out.insert(out.end(), tail);
  return out;
}

TEST(CodecMalformed, EachInputGivesItsError) {
  // The number cases sit just past each type's limit: two bytes give a 16-bit number 14 bits, so a
  // third byte of 4 would set bit 16. The bytes 0xC0 0x84 0x3D count a million events with only a
  // few bytes behind them. The last case claims two zones in four bytes; two is less than four,
  // but each zone needs at least five bytes, so the length check must allow for the size of a
  // record.
  const MalformedCase cases[] = {
      {"empty packet", {}, Error::Truncated, failure_of<NetMsg>},
      {"float cut short", {0x00, 0x00, 0x48}, Error::Truncated, failure_of<float>},
      {"number cut short", {0x80}, Error::Truncated, failure_of<std::uint32_t>},
      {"u16 third byte 4", {0xFF, 0xFF, 0x04}, Error::BadNumber, failure_of<std::uint16_t>},
      {"u16 third byte continues",
       {0x80, 0x80, 0x80, 0x00},
       Error::BadNumber,
       failure_of<std::uint16_t>},
      {"u32 fifth byte 16",
       {0xFF, 0xFF, 0xFF, 0xFF, 0x10},
       Error::BadNumber,
       failure_of<std::uint32_t>},
      {"u32 six bytes",
       {0x80, 0x80, 0x80, 0x80, 0x80, 0x00},
       Error::BadNumber,
       failure_of<std::uint32_t>},
      {"i32 fifth byte 16",
       {0xFF, 0xFF, 0xFF, 0xFF, 0x10},
       Error::BadNumber,
       failure_of<std::int32_t>},
      {"u64 tenth byte 2", repeated(9, 0xFF, {0x02}), Error::BadNumber, failure_of<std::uint64_t>},
      {"u64 eleven bytes", repeated(10, 0x80, {0x00}), Error::BadNumber, failure_of<std::uint64_t>},
      {"u128 nineteenth byte 4", repeated(18, 0xFF, {0x04}), Error::BadNumber,
       failure_of<codec::u128>},
      {"u128 twenty bytes", repeated(19, 0x80, {0x00}), Error::BadNumber, failure_of<codec::u128>},
      {"tag six bytes", {0x80, 0x80, 0x80, 0x80, 0x80, 0x00}, Error::BadNumber, failure_of<NetMsg>},
      {"bool byte 2", {0x02}, Error::BadBool, failure_of<bool>},
      {"optional byte 2",
       {0x02, 0x01},
       Error::BadOptional,
       failure_of<std::optional<std::uint8_t>>},
      {"zone owner byte 2",
       {0x04, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0, 0, 0, 0, 0x02, 0x01},
       Error::BadOptional,
       failure_of<NetMsg>},
      {"unknown message tag", {0x0A}, Error::UnknownTag, failure_of<NetMsg>},
      {"unknown event kind", {0x05, 0x01, 0x04, 0, 0, 0, 0}, Error::UnknownTag, failure_of<NetMsg>},
      {"mode out of range", {0x03, 0x05}, Error::UnknownTag, failure_of<NetMsg>},
      {"enum beyond its type", {0x80, 0x02}, Error::UnknownTag, failure_of<Unbounded>},
      {"hit area byte 2 after a good event",
       {0x05, 0x02, 0x00, 0x01, 0x00, 0x02, 0x02, 0x03, 0x04, 0, 0, 0, 0, 0x02, 0x02},
       Error::BadBool,
       failure_of<NetMsg>},
      {"huge list count",
       repeated(1, 0x05, {0xC0, 0x84, 0x3D, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
       Error::LengthTooLarge, failure_of<NetMsg>},
      {"list count near 2^64",
       repeated(1, 0x06, {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}),
       Error::LengthTooLarge, failure_of<NetMsg>},
      {"string longer than input",
       {0x05, 'a', 'b'},
       Error::LengthTooLarge,
       failure_of<std::string>},
      {"list of records longer than input",
       {0x02, 0x00, 0x00, 0x00, 0x00},
       Error::LengthTooLarge,
       failure_of<std::vector<Zone>>},
  };
  for (const MalformedCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<Error> error = c.decode(c.bytes);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(codec::error_name(*error), codec::error_name(c.error));
  }
}

// Every field is mandatory on the wire, even an absent optional, so no proper prefix can pass for
// a shorter message.
TEST(CodecMalformed, EveryPrefixOfAValidMessageFails) {
  const std::vector<NetMsg> messages = {
      SimEvents{{PaintSplat{-150, 20, 1234, 73, 1, 976005, 4660}, Hit{1, 2, 3.0f, 1, false},
                 Ability{glm::vec3(1, 2, 3), false}}},
      MatchStart{
          {RosterEntry{~codec::u128{0}, 1, 1, 1, 1, 1, 1, 70000}}, 180.0f, GameMode::Harvest},
      HostState{1.0f, 2.0f, {Zone{0.5f, 0}, Zone{0.5f, std::nullopt}}},
      Chat{"text", {1, 2, 3}, {true}, {-1}, "note"},
  };
  for (const NetMsg& message : messages) {
    const Bytes full = encoded(message);
    for (std::size_t size = 0; size < full.size(); ++size) {
      SCOPED_TRACE(testing::Message() << "message " << message.index() << " cut at " << size);
      const std::optional<Error> error =
          failure_of<NetMsg>(Bytes(full.begin(), full.begin() + static_cast<long>(size)));
      ASSERT_TRUE(error.has_value());
      // Which error comes depends on the cut: inside a number or float it is Truncated, while a
      // count whose elements are missing gives LengthTooLarge. Any other error would mean that
      // intact bytes were misread.
      EXPECT_TRUE(*error == Error::Truncated || *error == Error::LengthTooLarge)
          << codec::error_name(*error);
    }
  }
}

// Damaged copies of valid messages must decode or fail cleanly; the sanitizers watch the reads.
TEST(CodecMalformed, DamagedMessagesNeverCrash) {
  const Bytes seed_bytes =
      encoded(NetMsg(SimEvents{{PaintSplat{-150, 20, 1234, 73, 1, 976005, 4660},
                                Hit{1, 2, 3.0f, 1, true}, SpawnNote{1, 2, 3}}}));
  const Bytes chat_bytes = encoded(NetMsg(Chat{"abc", {9, 9}, {false}, {7, -7}, std::nullopt}));
  // The fixed seed makes each run damage the messages identically. It must not be zero, because
  // the xorshift steps below would then return zero forever.
  std::uint32_t rng = 0x12345678;
  auto next = [&rng] {
    rng ^= rng << 13;
    rng ^= rng >> 17;
    rng ^= rng << 5;
    return rng;
  };
  int decoded_ok = 0;
  for (int round = 0; round < 4000; ++round) {
    Bytes bytes = (round % 2 == 0) ? seed_bytes : chat_bytes;
    const int flips = 1 + static_cast<int>(next() % 3);
    for (int i = 0; i < flips; ++i) {
      // The right side of an assignment is evaluated first, so the new byte is drawn before its
      // position. Positions may repeat and a byte may get its old value back.
      bytes[next() % bytes.size()] = static_cast<std::uint8_t>(next());
    }
    // The + 1 makes the full length possible, so the new size runs from zero to the current size
    // and the message is only ever shortened.
    bytes.resize(next() % (bytes.size() + 1));
    if (!failure_of<NetMsg>(bytes).has_value()) ++decoded_ok;
  }
  // A damaged copy may still be a valid message, so the test asks only that at least one round
  // fails.
  EXPECT_LT(decoded_ok, 4000);
}

}  // namespace
