// BasicValue<E>: the value of a telemetry context pair, one definition for
// both server versions; E is the version's error type, which a nested
// `Event` value holds. Instances: v1::trc::Value and v016::trc::Value.
//
// Variants, numbered in declaration order (Kind):
//   0 String  1 UInt  2 Int  3 Float  4 Timestamp  5 Duration  6 Bytes
//   7 Bool  8 Ipv4  9 Ipv6  10 Event  11 Array  12 None
// A value owns everything it holds and is moved, never copied.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "generic/trc/diag.h"
#include "generic/trc/sink.h"
#include "generic/trc/text.h"

namespace generic::trc {

struct Timestamp {
  uint64_t value;
};
struct Duration {
  uint64_t value;
};
struct Ipv4 {
  std::array<uint8_t, 4> octets;
};
struct Ipv6 {
  std::array<uint8_t, 16> octets;
};

template <class E>
class BasicValue {
 public:
  enum class Kind { String, UInt, Int, Float, Timestamp, Duration, Bytes, Bool, Ipv4, Ipv6, Event, Array, None };
  using Bytes = std::vector<uint8_t>;
  using Array = std::vector<BasicValue>;
  using Variant = std::variant<Text, uint64_t, int64_t, double, Timestamp, Duration, Bytes, bool, Ipv4, Ipv6, E,
                               Array, std::monostate>;

  // None.
  BasicValue() : v_(std::monostate{}) {}
  explicit BasicValue(Variant v) : v_(std::move(v)) {}

  // An owned text (run-time text: an error's text, a copied value).
  static BasicValue string(std::string text) { return BasicValue(Text::owned(std::move(text))); }
  // A fixed text. REQUIRES: `text` is static (a literal or a location).
  static BasicValue fixed(std::string_view text) { return BasicValue(Text::fixed(text)); }
  static BasicValue uint(uint64_t v) { return BasicValue(Variant(std::in_place_index<1>, v)); }
  static BasicValue sint(int64_t v) { return BasicValue(Variant(std::in_place_index<2>, v)); }
  static BasicValue float64(double v) { return BasicValue(Variant(std::in_place_index<3>, v)); }
  static BasicValue timestamp(uint64_t v) { return BasicValue(Timestamp{v}); }
  static BasicValue duration(uint64_t v) { return BasicValue(Duration{v}); }
  // An owned copy of the bytes; an empty sequence allocates nothing.
  static BasicValue from_bytes(std::span<const uint8_t> bytes) {
    return BasicValue(Variant(std::in_place_index<6>, bytes.begin(), bytes.end()));
  }
  static BasicValue boolean(bool v) { return BasicValue(Variant(std::in_place_index<7>, v)); }
  static BasicValue ipv4(std::array<uint8_t, 4> a) { return BasicValue(Ipv4{a}); }
  static BasicValue ipv6(std::array<uint8_t, 16> a) { return BasicValue(Ipv6{a}); }
  static BasicValue event(E error) { return BasicValue(Variant(std::in_place_index<10>, std::move(error))); }
  static BasicValue array(Array items) { return BasicValue(Variant(std::in_place_index<11>, std::move(items))); }
  static BasicValue none() { return BasicValue(); }

  Kind kind() const { return static_cast<Kind>(v_.index()); }
  const Variant& variant() const { return v_; }
  Variant& variant() { return v_; }

  // Takes the value out, leaving None in its place.
  BasicValue take() { return std::exchange(*this, BasicValue()); }

  // Text form; `precision` applies to Float values.
  FmtResult fmt(TextSink& sink, std::optional<int> precision = std::nullopt) const;
  std::string to_string() const;
  void diag(DiagWriter& w) const;

 private:
  Variant v_;
};

}  // namespace generic::trc
