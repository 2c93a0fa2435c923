// The spam kinds beyond their case tables (tests/fixtures/registry/v1/
// spam_tag.toml, spam_ai.toml): floating-point values JSON cannot give (a
// stored NaN is above every maximum and below no minimum), and the built-in
// record of the AI stage as one value.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/json/json.h"
#include "support/hex.h"
#include "v1/registry/object.h"
#include "v1/registry/schema/spam.h"
#include "v1/registry/schema/spam_ai.h"

namespace v1::registry {
namespace {

std::vector<std::string> findings_spam(const Object& o) {
  ValidationErrors errors;
  o.validate(errors);
  std::vector<std::string> out;
  for (const auto& e : errors) out.push_back(e.to_string());
  return out;
}

TEST(SpamTest, StoredNanScoreDecodesAndExceedsTheMaximum) {
  const auto bytes = support::hex("00 01 36 00 05 01 05 74 31 00 00 00 00 00 00 F8 7F");
  auto o = pickle::decode_object(ObjectType(schema::SpamTag::kKind), bytes);
  ASSERT_TRUE(o);
  EXPECT_EQ(findings_spam(*o), std::vector<std::string>{"Property 'score' exceeds maximum value of 999999"});
  EXPECT_EQ(o->serialize().dump(), R"({"@type":"Score","score":null,"tag":"t1"})");
}

TEST(SpamTest, NanBucketGivesOnlyTheMaximumEntry) {
  schema::SpamAi ai;
  ai.variant = schema::SpamAi::kEnable;
  ai.enable.tiers.push_back({.number = 0, .value = {.modelId = 5}});
  ai.enable.bucketHigh = std::numeric_limits<double>::quiet_NaN();
  auto o = Object::from(std::move(ai));
  EXPECT_EQ(findings_spam(o), std::vector<std::string>{"Property 'bucketHigh' exceeds maximum value of 1"});
  // The stored form keeps the NaN bit for bit.
  auto back = pickle::decode_object(ObjectType(schema::SpamAi::kKind), o.encode());
  ASSERT_TRUE(back);
  EXPECT_TRUE(std::isnan(back->template get<schema::SpamAi>()->enable.bucketHigh));
}

TEST(SpamTest, BuiltInRecordTexts) {
  const schema::SpamAiProperties p{};
  EXPECT_EQ(p.instructions.size(), 1306u);
  EXPECT_EQ(std::count(p.instructions.begin(), p.instructions.end(), '\n'), 9);
  EXPECT_NE(p.instructions.back(), '\n');
  EXPECT_EQ(p.condition.else_.size(), 132u);
  ASSERT_EQ(p.categories.size(), 7u);
  ASSERT_EQ(p.signals.size(), 3u);
  for (std::uint32_t i = 0; i < 7; ++i) EXPECT_EQ(p.categories[i].number, i);
  for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(p.signals[i].number, i);
  EXPECT_EQ(p.categories[1].value.includes,
            (std::vector<std::string>{"receipts and invoices", "password resets and login codes",
                                      "shipping and booking notifications", "account and service notices"}));
  EXPECT_EQ(p, schema::SpamAiProperties{});
}

}  // namespace
}  // namespace v1::registry
