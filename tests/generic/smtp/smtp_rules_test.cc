// Address match patterns and the MTA-STS policy identifier.
#include <gtest/gtest.h>

#include "generic/smtp/address_match.h"
#include "generic/smtp/mta_sts_policy.h"

namespace generic::smtp {
namespace {

using Kind = AddressMatch::Kind;

TEST(AddressMatch, Patterns) {
  const std::vector<std::pair<std::string, AddressMatch>> cases = {
      {"*@Example", {Kind::kEndsWith, "@example"}},
      {"postmaster@*", {Kind::kStartsWith, "postmaster@"}},
      {"Reports@Example", {Kind::kEquals, "reports@example"}},
      {" *x@Y ", {Kind::kEquals, "*x@y"}},
      {"*ÉCOLE@x ", {Kind::kEndsWith, "école@x"}},
      {"a*b@c", {Kind::kEquals, "a*b@c"}},
  };
  for (const auto& [entry, expected] : cases) EXPECT_EQ(AddressMatch::parse(entry), expected) << entry;
  for (std::string entry : {"*", "* ", "example", "", " *"})
    EXPECT_EQ(AddressMatch::parse(entry).error(), "Invalid address match value " + entry + ".");
}

TEST(MtaStsPolicy, ComputeId) {
  using Mx = MtaStsPolicy::MxPattern;
  EXPECT_EQ(MtaStsPolicy::compute_id(MtaStsPolicy::Mode::kTesting, {Mx{Mx::Kind::kExact, ""}}, 604800),
            "138449342089700316");
  std::vector<Mx> ab = {{Mx::Kind::kExact, "a.example"}, {Mx::Kind::kWildcard, "b.example"}};
  std::vector<Mx> ba = {ab[1], ab[0]};
  auto id = MtaStsPolicy::compute_id(MtaStsPolicy::Mode::kEnforce, ab, 86400);
  EXPECT_EQ(id, MtaStsPolicy::compute_id(MtaStsPolicy::Mode::kEnforce, ab, 86400));
  EXPECT_NE(id, MtaStsPolicy::compute_id(MtaStsPolicy::Mode::kEnforce, ba, 86400));
  EXPECT_NE(id, MtaStsPolicy::compute_id(MtaStsPolicy::Mode::kEnforce, ab, 86401));
}

}  // namespace
}  // namespace generic::smtp
