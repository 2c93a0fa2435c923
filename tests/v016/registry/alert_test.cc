// The Alert kind beyond its case table (tests/fixtures/registry/v016/alert.toml):
// the order of condition entries and a stored set holding a name twice.
#include <gtest/gtest.h>

#include "kind_test_util.h"
#include "v016/registry/schema.h"

namespace v016::registry {
namespace {

using namespace testing;
using schema::Alert;

const char* kAlert = "Alert";

TEST(AlertTest, ConditionListIsOrderedByNumber) {
  auto o = read(kAlert, R"({"condition": {"match": {"10": {"if": "x", "then": "1"}, "9": {"if": "y", "then": "2"}}, "else": "e"}})");
  const auto& m = o.get<Alert>()->condition.match;
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].value.if_, "y");
  EXPECT_EQ(m[1].value.if_, "x");
}

TEST(AlertTest, StoredSetWithANameTwiceIsKept) {
  auto dup = decode(kAlert, "00 00 00 01 01 62 01 66 00 01 73 02 01 61 01 61 00 01");
  EXPECT_EQ(dup.get<Alert>()->emailAlert.enabled.to, (std::vector<std::string>{"a", "a"}));
  EXPECT_EQ(findings(dup), std::vector<std::string>{"Property 'else' is required"});
}

}  // namespace
}  // namespace v016::registry
