#include <gtest/gtest.h>

#include "migrate/cli/number_parsers.h"
#include "migrate/cli/owner.h"
#include "migrate/cli/path_map.h"

namespace migrate::cli {
namespace {

constexpr const char* kInvalid = "invalid digit found in string";
constexpr const char* kEmpty = "cannot parse integer from empty string";
constexpr const char* kLarge = "number too large to fit in target type";

template <class R>
std::string outcome(const R& r) {
  if (r) return "ok:" + std::to_string(static_cast<long long>(*r));
  return r.error();
}

TEST(NumberParsers, UnsignedRule) {
  struct Case {
    const char* text;
    std::string want;
  };
  const Case cases[] = {
      {"+500", "ok:500"},   {"0500", "ok:500"},  {"0", "ok:0"},       {"1_000", kInvalid},  {"1e3", kInvalid},
      {"1 000", kInvalid},  {" 1", kInvalid},    {"1 ", kInvalid},    {"", kEmpty},         {"+", kInvalid},
      {"-1", kInvalid},     {"0x10", kInvalid},  {"++1", kInvalid},   {"18446744073709551616", kLarge},
      {"99999999999999999999x", kLarge},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(parse_u64(c.text)), c.want) << c.text;
  EXPECT_EQ(*parse_u64("18446744073709551615"), 18446744073709551615ull);
}

TEST(NumberParsers, RangedAndSigned) {
  EXPECT_EQ(outcome(parse_ranged_u32("4294967295")), "ok:4294967295");
  EXPECT_EQ(outcome(parse_ranged_u32("4294967296")), "4294967296 is not in 0..=4294967295");
  EXPECT_EQ(outcome(parse_ranged_u32("-1")), "-1 is not in 0..=4294967295");
  EXPECT_EQ(outcome(parse_ranged_u8("+300")), "300 is not in 0..=255");
  EXPECT_EQ(outcome(parse_ranged_u8("255")), "ok:255");
  EXPECT_EQ(outcome(parse_ranged_u8("256")), "256 is not in 0..=255");
  EXPECT_EQ(outcome(parse_ranged_u8("-")), kInvalid);
  EXPECT_EQ(outcome(parse_i64("-5")), "ok:-5");
  EXPECT_EQ(outcome(parse_i64("-9223372036854775808")), "ok:-9223372036854775808");
  EXPECT_EQ(outcome(parse_i64("9223372036854775807")), "ok:9223372036854775807");
  EXPECT_EQ(outcome(parse_i64("9223372036854775808")), kLarge);
  EXPECT_EQ(outcome(parse_i64("-9223372036854775809")), "number too small to fit in target type");
  EXPECT_EQ(outcome(parse_i64("")), kEmpty);
}

TEST(NumberParsers, NonZero) {
  EXPECT_EQ(outcome(parse_nonzero_u32("0")), "number would be zero for non-zero type");
  EXPECT_EQ(outcome(parse_nonzero_u32("4294967296")), kLarge);
  EXPECT_EQ(outcome(parse_nonzero_u32("+7")), "ok:7");
}

TEST(PathMapParser, Cases) {
  struct Case {
    const char* text;
    const char* from;  // nullptr when refused
    const char* to_or_error;
  };
  const Case cases[] = {
      {"/old/=/new/", "/old", "/new"},
      {"/a=/b", "/a", "/b"},
      {"/=/mnt", "/", "/mnt"},
      {"/a=/b=c", "/a", "/b=c"},
      {"/data//=/srv/", "/data", "/srv"},
      {"///=/x", "/", "/x"},
      {"old=/new", nullptr, "path map entries must be absolute paths: old=/new"},
      {"/a=b=/c", nullptr, "path map entries must be absolute paths: /a=b=/c"},
      {"=/x", nullptr, "path map entries must be absolute paths: =/x"},
      {"/x=", nullptr, "path map entries must be absolute paths: /x="},
      {"/old", nullptr, "expected <from>=<to>, got /old"},
  };
  for (const auto& c : cases) {
    auto pm = parse_path_map(c.text);
    if (c.from == nullptr) {
      ASSERT_FALSE(pm) << c.text;
      EXPECT_EQ(pm.error(), c.to_or_error);
    } else {
      ASSERT_TRUE(pm) << c.text;
      EXPECT_EQ(*pm, (PathMap{c.from, c.to_or_error}));
    }
  }
}

TEST(OwnerParser, Cases) {
  EXPECT_EQ(*parse_owner("1000:1000"), (Owner{1000, 1000}));
  EXPECT_EQ(*parse_owner("+1000:+1000"), (Owner{1000, 1000}));
  EXPECT_EQ(*parse_owner("4294967295:0"), (Owner{4294967295u, 0}));
  const std::pair<const char*, const char*> refused[] = {
      {"1000", "expected <uid>:<gid>, got 1000"}, {"x:1", "invalid uid in x:1"},
      {":1000", "invalid uid in :1000"},          {"-1:0", "invalid uid in -1:0"},
      {"4294967296:0", "invalid uid in 4294967296:0"}, {"1000:", "invalid gid in 1000:"},
      {"1:2:3", "invalid gid in 1:2:3"},
  };
  for (const auto& [text, error] : refused) {
    auto o = parse_owner(text);
    ASSERT_FALSE(o) << text;
    EXPECT_EQ(o.error(), error);
  }
}

}  // namespace
}  // namespace migrate::cli
