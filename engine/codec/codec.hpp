// The compact binary encoding: LEB128 integers, raw little-endian floats, fields in order, and
// bounds-checked decoding that reports failures as values.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "eng/core/check.hpp"

namespace eng::codec {

__extension__ typedef unsigned __int128 u128;

enum class Error : std::uint8_t {
  Truncated,       // the input ended inside a value
  BadNumber,       // a LEB128 number longer or larger than its width allows
  BadBool,         // a boolean byte other than 0 or 1
  BadOptional,     // an optional's presence byte other than 0 or 1
  UnknownTag,      // a variant index or enumeration value outside its range
  LengthTooLarge,  // a sequence longer than the remaining bytes could hold
};

std::string_view error_name(Error error);

// The outcome of one decode step: success, or the first failure met.
class [[nodiscard]] Status {
 public:
  constexpr Status() = default;
  constexpr Status(Error error) : error_(error), failed_(true) {}  // NOLINT: implicit by design

  constexpr bool ok() const { return !failed_; }
  constexpr explicit operator bool() const { return !failed_; }
  constexpr Error error() const {
    CHECK(failed_, "Status::error() on success");
    return error_;
  }

 private:
  Error error_ = Error::Truncated;
  bool failed_ = false;
};

// A decoded value or the failure that stopped its decoding.
template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}  // NOLINT
  Result(Error error) : state_(std::in_place_index<1>, error) {}         // NOLINT

  bool has_value() const { return state_.index() == 0; }
  explicit operator bool() const { return has_value(); }
  T& value() {
    CHECK(has_value(), "Result::value() on a failure");
    return std::get<0>(state_);
  }
  const T& value() const {
    CHECK(has_value(), "Result::value() on a failure");
    return std::get<0>(state_);
  }
  T& operator*() { return value(); }
  const T& operator*() const { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  Error error() const {
    CHECK(!has_value(), "Result::error() on a value");
    return std::get<1>(state_);
  }

 private:
  std::variant<T, Error> state_;
};

// Appends bytes to a caller-owned buffer, so one buffer can be reused per packet. For speed the
// buffer is grown in steps and written in place; it holds exactly the written bytes again once
// the Writer is destroyed (or finish() is called).
class Writer {
 public:
  explicit Writer(std::vector<std::uint8_t>& out)
      : out_(&out), at_(out.data() + out.size()), end_(at_) {}
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;
  ~Writer() { finish(); }

  // Trims the buffer to the bytes written so far; writing may go on afterwards.
  void finish() {
    const std::size_t written = size();
    out_->resize(written);
    at_ = out_->data() + written;
    end_ = at_;
  }

  std::size_t size() const { return static_cast<std::size_t>(at_ - out_->data()); }

  void write_byte(std::uint8_t byte) { *make_room(1) = byte; }
  void write_bytes(const std::uint8_t* data, std::size_t size) {
    if (size != 0) std::memcpy(make_room(size), data, size);
  }

  template <class U>
  void write_leb128(U value) {
    constexpr std::size_t MAX_BYTES = (sizeof(U) * 8 + 6) / 7;
    if (static_cast<std::size_t>(end_ - at_) < MAX_BYTES) [[unlikely]]
      grow(MAX_BYTES);
    // A local cursor: byte stores may alias the members, so they are written back once.
    std::uint8_t* out = at_;
    while (value >= 0x80) {
      *out++ = static_cast<std::uint8_t>(static_cast<std::uint8_t>(value) | 0x80);
      value >>= 7;
    }
    *out++ = static_cast<std::uint8_t>(value);
    at_ = out;
  }

 private:
  // Returns room for `n` bytes at the end and counts them as written.
  std::uint8_t* make_room(std::size_t n) {
    if (static_cast<std::size_t>(end_ - at_) < n) [[unlikely]]
      grow(n);
    std::uint8_t* at = at_;
    at_ += n;
    return at;
  }
  // Makes room for `n` more bytes; the bytes past the written ones are slack until finish().
  void grow(std::size_t n) {
    const std::size_t written = size();
    out_->resize(std::max({written + n, out_->capacity(), out_->size() * 2, std::size_t{64}}));
    at_ = out_->data() + written;
    end_ = out_->data() + out_->size();
  }

  std::vector<std::uint8_t>* out_;
  // The next byte to write and the end of the buffer's slack.
  std::uint8_t* at_;
  std::uint8_t* end_;
};

// Reads from a byte span; every read checks the bytes left first.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes)
      : pos_(bytes.data()), end_(bytes.data() + bytes.size()) {}

  std::size_t remaining() const { return static_cast<std::size_t>(end_ - pos_); }

  Status read_byte(std::uint8_t& out) {
    if (pos_ == end_) return Error::Truncated;
    out = *pos_++;
    return {};
  }

  // On success `out` points at `size` bytes inside the input.
  Status read_bytes(std::size_t size, const std::uint8_t*& out) {
    if (size > remaining()) return Error::Truncated;
    out = pos_;
    pos_ += size;
    return {};
  }

  // A LEB128 number of `Bits` bits: at most ceil(Bits / 7) bytes, the last one holding only the
  // bits that remain. Over-long encodings inside those bounds (80 00 for 0) are accepted.
  template <unsigned Bits, class U>
  Status read_leb128(U& out) {
    static_assert(Bits <= sizeof(U) * 8);
    constexpr unsigned MAX_BYTES = (Bits + 6) / 7;
    constexpr unsigned LAST_BITS = Bits - 7 * (MAX_BYTES - 1);
    constexpr std::uint8_t LAST_MAX = static_cast<std::uint8_t>((1u << LAST_BITS) - 1);
    if (pos_ != end_ && *pos_ < 0x80) [[likely]] {
      out = static_cast<U>(*pos_++);
      return {};
    }
    U value = 0;
    for (unsigned i = 0; i < MAX_BYTES; ++i) {
      if (pos_ == end_) return Error::Truncated;
      const std::uint8_t byte = *pos_++;
      if (i == MAX_BYTES - 1) {
        if (byte > LAST_MAX) return Error::BadNumber;
        out = static_cast<U>(value | (static_cast<U>(byte) << (7 * i)));
        return {};
      }
      value |= static_cast<U>(static_cast<U>(byte & 0x7F) << (7 * i));
      if ((byte & 0x80) == 0) {
        out = value;
        return {};
      }
    }
    return Error::BadNumber;  // not reached: the last byte always returns
  }

 private:
  const std::uint8_t* pos_;
  const std::uint8_t* end_;
};

// Records opt in with a static member listing their fields in declaration order:
//   static constexpr auto codec_fields(auto& self) { return std::tie(self.a, self.b); }
// Types we cannot edit specialise RecordFields instead.
template <class T>
struct RecordFields {
  template <class Self>
  static constexpr auto get(Self& self) -> decltype(T::codec_fields(self)) {
    return T::codec_fields(self);
  }
};

// Enumerations may bound their values by declaring, next to the enum,
//   constexpr std::uint64_t codec_enum_count(MyEnum) { return 5; }
// so that decoding rejects 5 and above; without it any value of the underlying type passes.

namespace detail {

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
struct IsVariant : std::false_type {};
template <class... Ts>
struct IsVariant<std::variant<Ts...>> : std::true_type {};

template <class T>
concept Record = requires(T& t, const T& c) {
  RecordFields<T>::get(t);
  RecordFields<T>::get(c);
};

template <class E>
concept BoundedEnum = std::is_enum_v<E> && requires(E e) {
  { codec_enum_count(e) } -> std::convertible_to<std::uint64_t>;
};

template <class T>
inline constexpr bool IS_BYTE =
    std::is_same_v<T, std::uint8_t> || std::is_same_v<T, char> || std::is_same_v<T, std::byte>;

template <class T>
inline constexpr bool IS_LEB_UNSIGNED = std::is_same_v<T, u128> ||
                                        (std::is_integral_v<T> && std::is_unsigned_v<T> &&
                                         !std::is_same_v<T, bool> && !IS_BYTE<T>);

template <class T>
inline constexpr bool IS_LEB_SIGNED = (std::is_integral_v<T> &&
                                       std::is_signed_v<T>)&&!std::is_same_v<T, char>;

template <class T>
using RecordTuple = decltype(RecordFields<T>::get(std::declval<T&>()));

template <class T>
constexpr std::size_t min_size();

template <class Tuple, std::size_t... I>
constexpr std::size_t tuple_min_size(std::index_sequence<I...>) {
  return (std::size_t{0} + ... + min_size<std::remove_cvref_t<std::tuple_element_t<I, Tuple>>>());
}

template <class... Ts>
constexpr std::size_t variant_min_size(std::variant<Ts...>*) {
  return 1 + std::min({min_size<Ts>()...});
}

// The fewest bytes any value of T takes on the wire; bounds sequence lengths before decoding.
template <class T>
constexpr std::size_t min_size() {
  if constexpr (std::is_same_v<T, float>) {
    return 4;
  } else if constexpr (std::is_same_v<T, double>) {
    return 8;
  } else if constexpr (std::is_same_v<T, bool> || IS_BYTE<T> || IS_LEB_UNSIGNED<T> ||
                       IS_LEB_SIGNED<T> || std::is_enum_v<T> || IsOptional<T>::value ||
                       IsVector<T>::value || std::is_same_v<T, std::string>) {
    return 1;
  } else if constexpr (IsVariant<T>::value) {
    return variant_min_size(static_cast<T*>(nullptr));
  } else {
    static_assert(Record<T>, "type has no codec encoding: add a static codec_fields member");
    using Tuple = RecordTuple<T>;
    return tuple_min_size<Tuple>(std::make_index_sequence<std::tuple_size_v<Tuple>>{});
  }
}

template <class U>
using EnumWire = std::conditional_t<(sizeof(U) > 4), std::uint64_t, std::uint32_t>;

// At most this much memory is reserved for a sequence up front; larger ones grow as they decode.
inline constexpr std::size_t MAX_RESERVE_BYTES = std::size_t{1} << 20;

}  // namespace detail

template <class T>
void encode(Writer& w, const T& value);
template <class T>
Status decode(Reader& r, T& value);

namespace detail {

template <class T>
void encode_float(Writer& w, T value) {
  using Bits = std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>;
  Bits bits = std::bit_cast<Bits>(value);
  std::uint8_t bytes[sizeof(T)];
  for (std::size_t i = 0; i < sizeof(T); ++i) {
    bytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
  }
  w.write_bytes(bytes, sizeof(T));
}

template <class T>
Status decode_float(Reader& r, T& value) {
  using Bits = std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>;
  const std::uint8_t* bytes = nullptr;
  if (Status s = r.read_bytes(sizeof(T), bytes); !s) return s;
  Bits bits = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&bits, bytes, sizeof(T));
  } else {
    for (std::size_t i = 0; i < sizeof(T); ++i) bits |= static_cast<Bits>(bytes[i]) << (8 * i);
  }
  value = std::bit_cast<T>(bits);
  return {};
}

template <class S>
Status decode_signed(Reader& r, S& value) {
  using U = std::make_unsigned_t<S>;
  U u = 0;
  if (Status s = r.read_leb128<sizeof(S) * 8>(u); !s) return s;
  const U mask = static_cast<U>(U{0} - static_cast<U>(u & U{1}));
  value = static_cast<S>(static_cast<U>(static_cast<U>(u >> 1) ^ mask));
  return {};
}

template <class E>
Status decode_enum(Reader& r, E& value) {
  using U = std::make_unsigned_t<std::underlying_type_t<E>>;
  using Wire = EnumWire<U>;
  Wire wire = 0;
  if (Status s = r.read_leb128<sizeof(Wire) * 8>(wire); !s) return s;
  if (wire > std::numeric_limits<U>::max()) return Error::UnknownTag;
  if constexpr (BoundedEnum<E>) {
    if (wire >= static_cast<std::uint64_t>(codec_enum_count(E{}))) return Error::UnknownTag;
  }
  value = static_cast<E>(static_cast<std::underlying_type_t<E>>(static_cast<U>(wire)));
  return {};
}

template <class V, std::size_t... I>
Status decode_variant(Reader& r, V& value, std::uint32_t index, std::index_sequence<I...>) {
  Status status = Error::UnknownTag;
  (void)((index == I ? (status = decode(r, value.template emplace<I>()), true) : false) || ...);
  return status;
}

template <class T, class A>
Status decode_vector(Reader& r, std::vector<T, A>& value) {
  static_assert(min_size<T>() > 0, "sequence items must take at least one byte");
  std::uint64_t count = 0;
  if (Status s = r.read_leb128<64>(count); !s) return s;
  if (count > r.remaining() / min_size<T>()) return Error::LengthTooLarge;
  const auto n = static_cast<std::size_t>(count);
  value.clear();
  if constexpr (std::is_same_v<T, std::uint8_t>) {
    const std::uint8_t* bytes = nullptr;
    if (Status s = r.read_bytes(n, bytes); !s) return s;
    value.assign(bytes, bytes + n);
  } else {
    value.reserve(std::min(n, std::max<std::size_t>(1, MAX_RESERVE_BYTES / sizeof(T))));
    for (std::size_t i = 0; i < n; ++i) {
      if constexpr (std::is_same_v<T, bool>) {
        bool item = false;
        if (Status s = decode(r, item); !s) return s;
        value.push_back(item);
      } else {
        if (Status s = decode(r, value.emplace_back()); !s) return s;
      }
    }
  }
  return {};
}

template <class T>
Status decode_record(Reader& r, T& value) {
  return std::apply(
      [&r](auto&... fields) {
        Status status;
        (void)((status = decode(r, fields)).ok() && ...);
        return status;
      },
      RecordFields<T>::get(value));
}

}  // namespace detail

// Appends the encoding of `value`.
template <class T>
void encode(Writer& w, const T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    w.write_byte(value ? 1 : 0);
  } else if constexpr (detail::IS_BYTE<T>) {
    w.write_byte(static_cast<std::uint8_t>(value));
  } else if constexpr (detail::IS_LEB_UNSIGNED<T>) {
    w.write_leb128(value);
  } else if constexpr (detail::IS_LEB_SIGNED<T>) {
    using U = std::make_unsigned_t<T>;
    w.write_leb128(static_cast<U>(static_cast<U>(static_cast<U>(value) << 1) ^
                                  static_cast<U>(value >> (sizeof(T) * 8 - 1))));
  } else if constexpr (std::is_floating_point_v<T>) {
    static_assert(sizeof(T) == 4 || sizeof(T) == 8, "only float and double");
    detail::encode_float(w, value);
  } else if constexpr (std::is_enum_v<T>) {
    using U = std::make_unsigned_t<std::underlying_type_t<T>>;
    w.write_leb128(static_cast<detail::EnumWire<U>>(static_cast<U>(value)));
  } else if constexpr (detail::IsOptional<T>::value) {
    w.write_byte(value.has_value() ? 1 : 0);
    if (value) encode(w, *value);
  } else if constexpr (std::is_same_v<T, std::string>) {
    w.write_leb128(static_cast<std::uint64_t>(value.size()));
    w.write_bytes(reinterpret_cast<const std::uint8_t*>(value.data()), value.size());
  } else if constexpr (detail::IsVector<T>::value) {
    w.write_leb128(static_cast<std::uint64_t>(value.size()));
    if constexpr (std::is_same_v<typename T::value_type, std::uint8_t>) {
      w.write_bytes(value.data(), value.size());
    } else {
      for (const auto& item : value) encode(w, static_cast<const typename T::value_type&>(item));
    }
  } else if constexpr (detail::IsVariant<T>::value) {
    CHECK(!value.valueless_by_exception(), "encoding a valueless variant");
    w.write_leb128(static_cast<std::uint32_t>(value.index()));
    std::visit([&w](const auto& alternative) { encode(w, alternative); }, value);
  } else {
    static_assert(detail::Record<T>,
                  "type has no codec encoding: add a static codec_fields member");
    std::apply([&w](const auto&... fields) { (encode(w, fields), ...); },
               RecordFields<T>::get(value));
  }
}

// Decodes one value from the reader into `value`. On failure `value` holds a partial result that
// the caller must discard.
template <class T>
Status decode(Reader& r, T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    std::uint8_t byte = 0;
    if (Status s = r.read_byte(byte); !s) return s;
    if (byte > 1) return Error::BadBool;
    value = byte == 1;
    return {};
  } else if constexpr (detail::IS_BYTE<T>) {
    std::uint8_t byte = 0;
    if (Status s = r.read_byte(byte); !s) return s;
    value = static_cast<T>(byte);
    return {};
  } else if constexpr (detail::IS_LEB_UNSIGNED<T>) {
    return r.read_leb128<sizeof(T) * 8>(value);
  } else if constexpr (detail::IS_LEB_SIGNED<T>) {
    return detail::decode_signed(r, value);
  } else if constexpr (std::is_floating_point_v<T>) {
    static_assert(sizeof(T) == 4 || sizeof(T) == 8, "only float and double");
    return detail::decode_float(r, value);
  } else if constexpr (std::is_enum_v<T>) {
    return detail::decode_enum(r, value);
  } else if constexpr (detail::IsOptional<T>::value) {
    std::uint8_t present = 0;
    if (Status s = r.read_byte(present); !s) return s;
    if (present == 0) {
      value.reset();
      return {};
    }
    if (present != 1) return Error::BadOptional;
    return decode(r, value.emplace());
  } else if constexpr (std::is_same_v<T, std::string>) {
    std::uint64_t size = 0;
    if (Status s = r.read_leb128<64>(size); !s) return s;
    if (size > r.remaining()) return Error::LengthTooLarge;
    const std::uint8_t* bytes = nullptr;
    if (Status s = r.read_bytes(static_cast<std::size_t>(size), bytes); !s) return s;
    value.assign(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
    return {};
  } else if constexpr (detail::IsVector<T>::value) {
    return detail::decode_vector(r, value);
  } else if constexpr (detail::IsVariant<T>::value) {
    std::uint32_t index = 0;
    if (Status s = r.read_leb128<32>(index); !s) return s;
    if (index >= std::variant_size_v<T>) return Error::UnknownTag;
    return detail::decode_variant(r, value, index,
                                  std::make_index_sequence<std::variant_size_v<T>>{});
  } else {
    static_assert(detail::Record<T>,
                  "type has no codec encoding: add a static codec_fields member");
    return detail::decode_record(r, value);
  }
}

// Appends the encoding of `value` to `out`.
template <class T>
void encode_into(std::vector<std::uint8_t>& out, const T& value) {
  Writer w(out);
  encode(w, value);
}

// Decodes one T from the start of `bytes`; bytes after it are ignored.
template <class T>
Result<T> decode_from(std::span<const std::uint8_t> bytes) {
  Reader r(bytes);
  T value{};
  if (Status s = decode(r, value); !s) return s.error();
  return value;
}

}  // namespace eng::codec
