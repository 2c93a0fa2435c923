// The per-value checks under each version's rules: the bounds of numbers,
// floats and durations (whose order and precision differ between the
// versions), and the invalid largest values.
#include "generic/registry/check_scalar.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "generic/registry/descriptor.h"

namespace generic::registry::walk {
namespace {

namespace desc = generic::registry::desc;

enum class ScalarCode { String, Id, Blob, Duration, F64, U64, I64, DateTime, Socket, IpMask, IpAddr };

struct ScalarType {
  ScalarCode code;
};

struct ScalarField {
  std::uint16_t property = 7;
  desc::Checks checks;
};

// A finding written as text, with its bound as the rules carry it ("u" an
// unsigned bound, "i" a signed one).
struct Finding {
  std::string text;
  static std::string head(const char* name, std::uint16_t p) { return std::string(name) + " " + std::to_string(p); }
  static Finding bound(const char* name, std::uint16_t p, std::uint64_t n) {
    return {head(name, p) + " u" + std::to_string(n)};
  }
  static Finding bound(const char* name, std::uint16_t p, std::int64_t n) {
    return {head(name, p) + " i" + std::to_string(n)};
  }
  static Finding required(std::uint16_t p) { return {head("required", p)}; }
  static Finding max_length(std::uint16_t p, std::uint32_t n) {
    return {head("max_length", p) + " " + std::to_string(n)};
  }
  static Finding invalid(std::uint16_t p, std::string v) { return {head("invalid", p) + " " + v}; }
  static Finding min_value(std::uint16_t p, std::uint64_t n) { return bound("min_value", p, n); }
  static Finding min_value(std::uint16_t p, std::int64_t n) { return bound("min_value", p, n); }
  static Finding max_value(std::uint16_t p, std::uint64_t n) { return bound("max_value", p, n); }
  static Finding max_value(std::uint16_t p, std::int64_t n) { return bound("max_value", p, n); }
};

struct ScalarTestBlob {
  std::array<std::uint8_t, 32> hash{};
};

struct SignedExactRules {
  using Bound = std::int64_t;
  using BlobId = ScalarTestBlob;
  static std::string id_text(std::uint64_t) { return "unset-id"; }
  static constexpr bool kExactDurations = true;
  static constexpr bool kOneFloatBound = false;
};

struct UnsignedMillisRules {
  using Bound = std::uint64_t;
  using BlobId = ScalarTestBlob;
  static std::string id_text(std::uint64_t) { return "unset-id"; }
  static constexpr bool kExactDurations = false;
  static constexpr bool kOneFloatBound = true;
};

template <class Rules>
std::vector<std::string> findings_of(ScalarCode code, const desc::Checks& checks, const void* value) {
  std::vector<Finding> out;
  check_scalar<Rules>(ScalarField{7, checks}, ScalarType{code}, value, out);
  std::vector<std::string> texts;
  for (const auto& f : out) texts.push_back(f.text);
  return texts;
}

desc::Checks bounds(std::optional<std::int64_t> min, std::optional<std::int64_t> max, std::uint32_t min_millis = 0) {
  desc::Checks c;
  c.min_value = min;
  c.max_value = max;
  c.min_millis = min_millis;
  return c;
}

TEST(CheckScalar, DurationBoundsFollowEachVersionsRules) {
  struct Case {
    const char* name;
    types::Duration value;
    desc::Checks checks;
    std::vector<std::string> exact;   // signed bounds, to the nanosecond, maximum first
    std::vector<std::string> millis;  // unsigned bounds, whole milliseconds, minimum first
  };
  const Case cases[] = {
      {"within", {2, 0}, bounds(1000, 5000), {}, {}},
      {"half a millisecond over", {5, 500000}, bounds(std::nullopt, 5000), {"max_value 7 i5000"}, {}},
      {"short of min_millis, no minimum", {0, 5000000}, bounds(std::nullopt, std::nullopt, 100),
       {"invalid 7 5", "min_value 7 i100"}, {"invalid 7 5", "min_value 7 u100"}},
      {"short of min_millis and the minimum", {0, 5000000}, bounds(50, std::nullopt, 100),
       {"invalid 7 5", "min_value 7 i50"}, {"invalid 7 5", "min_value 7 u50"}},
      {"below a minimum above the maximum", {1, 0}, bounds(3000, 500),
       {"max_value 7 i500", "min_value 7 i3000"}, {"min_value 7 u3000", "max_value 7 u500"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(findings_of<SignedExactRules>(ScalarCode::Duration, c.checks, &c.value), c.exact);
    EXPECT_EQ(findings_of<UnsignedMillisRules>(ScalarCode::Duration, c.checks, &c.value), c.millis);
  }
}

TEST(CheckScalar, FloatAndIntegerBounds) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    ScalarCode code;
    double f;
    std::int64_t i;
    desc::Checks checks;
    std::vector<std::string> both_bounds;  // every bound checked
    std::vector<std::string> one_bound;    // a float below its minimum is not checked against the maximum
  };
  const Case cases[] = {
      {"not-a-number exceeds the maximum", ScalarCode::F64, nan, 0, bounds(0, 10), {"max_value 7 i10"},
       {"max_value 7 u10"}},
      {"float below the minimum", ScalarCode::F64, -0.5, 0, bounds(0, 10), {"min_value 7 i0"}, {"min_value 7 u0"}},
      {"float within", ScalarCode::F64, 10.0, 0, bounds(0, 10), {}, {}},
      {"float below a minimum above the maximum", ScalarCode::F64, 5.0, 0, bounds(8, 2),
       {"min_value 7 i8", "max_value 7 i2"}, {"min_value 7 u8"}},
      {"integer over", ScalarCode::I64, 0, 11, bounds(0, 10), {"max_value 7 i10"}, {"max_value 7 u10"}},
      {"integer under", ScalarCode::I64, 0, -1, bounds(0, 10), {"min_value 7 i0"}, {"min_value 7 u0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const void* value = c.code == ScalarCode::F64 ? static_cast<const void*>(&c.f) : static_cast<const void*>(&c.i);
    EXPECT_EQ(findings_of<SignedExactRules>(c.code, c.checks, value), c.both_bounds);
    EXPECT_EQ(findings_of<UnsignedMillisRules>(c.code, c.checks, value), c.one_bound);
  }
}

TEST(CheckScalar, RequiredAndLargestValues) {
  desc::Checks required;
  required.required = true;
  const std::string empty;
  const ScalarTestBlob zero_blob;
  const std::vector<std::string> required_finding{"required 7"};
  EXPECT_EQ(findings_of<SignedExactRules>(ScalarCode::String, required, &empty), required_finding);
  EXPECT_EQ(findings_of<SignedExactRules>(ScalarCode::Blob, required, &zero_blob), required_finding);

  desc::Checks not_max;
  not_max.not_max = true;
  const std::uint64_t unset = types::kUnsetId;
  EXPECT_EQ(findings_of<UnsignedMillisRules>(ScalarCode::Id, not_max, &unset),
            std::vector<std::string>{"invalid 7 unset-id"});
  types::SocketAddr all_ones{};
  all_ones.addr.bytes = {0xFF, 0xFF, 0xFF, 0xFF};
  all_ones.port = 0xFFFF;
  EXPECT_EQ(findings_of<SignedExactRules>(ScalarCode::Socket, not_max, &all_ones),
            std::vector<std::string>{"invalid 7 255.255.255.255:65535"});
  all_ones.port = 0xFFFE;
  EXPECT_TRUE(findings_of<SignedExactRules>(ScalarCode::Socket, not_max, &all_ones).empty());
}

}  // namespace
}  // namespace generic::registry::walk
