#include "v1/sieve/capability.h"

#include <gtest/gtest.h>

namespace v1::sieve {
namespace {

TEST(Capability, ParsesNamesAndShowsThem) {
  struct Case {
    std::string_view name;
    Capability expected;
    std::string_view shown;
  };
  const Case cases[] = {
      {"fileinto", Capability(CapabilityKind::FileInto), "fileinto"},
      {"Fileinto", Capability::other("Fileinto"), "Fileinto"},
      {"vnd.tarnwick.while", Capability(CapabilityKind::While), "vnd.tarnwick.while"},
      {"vnd.tarnwick.expressions", Capability(CapabilityKind::Expressions), "vnd.tarnwick.expressions"},
      {"comparator-i;octet", Capability::of_comparator({ComparatorKind::Octet, {}}), "comparator-i;octet"},
      {"comparator-elbonia", Capability::of_comparator({ComparatorKind::Dorovoz, {}}), "comparator-elbonia"},
      {"comparator-i;unicode-casemap", Capability::of_comparator(Comparator::other("i;unicode-casemap")),
       "i;unicode-casemap"},
      {"comparator-", Capability::of_comparator(Comparator::other("")), ""},
      {"comparator", Capability::other("comparator"), "comparator"},
      {"", Capability::other(""), ""},
      {"ab", Capability::other("ab"), "ab"},
  };
  for (const auto& c : cases) {
    Capability got = Capability::parse(c.name);
    EXPECT_EQ(got, c.expected) << c.name;
    EXPECT_EQ(to_text(got), c.shown) << c.name;
  }
}

TEST(Capability, KindNumbersAreTheStoredOnes) {
  EXPECT_EQ(static_cast<int>(Capability::parse("reject").kind), 25);
  EXPECT_EQ(static_cast<int>(Capability::parse("vnd.tarnwick.expressions").kind), 45);
  EXPECT_EQ(static_cast<int>(Capability::parse("vnd.tarnwick.while").kind), 46);
  EXPECT_EQ(static_cast<int>(Capability::parse("virustest").kind), 44);
}

TEST(Capability, SetsHoldEqualCapabilitiesOnce) {
  CapabilitySet set;
  set.insert(Capability::parse("comparator-i;ascii-casemap"));
  set.insert(Capability::parse("comparator-i;ascii-casemap"));
  set.insert(Capability::parse("foo"));
  set.insert(Capability::other("foo"));
  set.insert(Capability::of_comparator(Comparator::other("foo")));
  EXPECT_EQ(set.size(), 3u);
  EXPECT_NE(Capability::other("x"), Capability::of_comparator(Comparator::other("x")));
}

TEST(Capability, DebugFormNamesKindAndPayload) {
  EXPECT_EQ(debug_text(Capability(CapabilityKind::FileInto)), "FileInto");
  EXPECT_EQ(debug_text(Capability::parse("comparator-i;ascii-numeric")), "Comparator(AsciiNumeric)");
  EXPECT_EQ(debug_text(Capability::parse("comparator-x\"y")), "Comparator(Other(\"x\\\"y\"))");
  EXPECT_EQ(debug_text(Capability::parse("foo")), "Other(\"foo\")");
}

}  // namespace
}  // namespace v1::sieve
