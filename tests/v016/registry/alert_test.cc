#include <gtest/gtest.h>

#include "kind_test_util.h"
#include "v016/registry/schema.h"

namespace v016::registry {
namespace {

using namespace testing;
using schema::Alert;

const char* kAlert = "Alert";

TEST(AlertTest, DefaultRecord) {
  for (const char* json : {"{}", "[]"}) {
    auto o = read(kAlert, json);
    EXPECT_EQ(*o.get<Alert>(), Alert{});
    EXPECT_EQ(o.encode(), hex("00 00 00 00 00 01"));
    EXPECT_EQ(findings(o), std::vector<std::string>{"Property 'else' is required"});
  }
}

TEST(AlertTest, ReadErrors) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({"emailAlert": null})", "invalid type: null, expected internally tagged enum AlertEmail"},
      {R"({"emailAlert": {}})", "missing field `@type`"},
      {R"({"emailAlert": {"@type": "disabled"}})", "unknown variant `disabled`, expected `Disabled` or `Enabled`"},
      {R"({"emailAlert": {"@type": 1}})", "invalid type: integer `1`, expected variant identifier"},
      {R"({"emailAlert": ["Disabled", 1]})", "invalid length 1, expected 0 elements in sequence"},
      {R"({"emailAlert": []})", "missing field `@type`"},
      {R"({"emailAlert": {"@type": "Enabled", "to": ["a"]}})", "invalid type: sequence, expected a map of string keys to booleans or nulls"},
      {R"({"emailAlert": {"@type": "Enabled", "to": {" ": true}}})", "invalid map key:  "},
      {R"({"emailAlert": ["Enabled", "b", "f", null, "s", {}, 6]})", "invalid length 6, expected 5 elements in sequence"},
      {R"({"enable": 1})", "invalid type: integer `1`, expected a boolean"},
      {R"({"enable": "true"})", "invalid type: string \"true\", expected a boolean"},
      {R"([{}, {"@type": "Disabled"}, {"@type": "Disabled"}, true, 5])", "invalid length 5, expected fewer elements in array"},
      {R"({"condition": {"match": {"a": {}}}})", "invalid integer key: a"},
      {R"({"condition": {"match": {"-1": {}}}})", "invalid integer key: -1"},
      {R"({"condition": {"match": []}})", "invalid type: sequence, expected a map of string keys to values"},
      {"true", "invalid type: boolean `true`, expected struct Alert"},
  };
  for (auto [json, error] : cases) EXPECT_EQ(read_error(kAlert, json), error) << json;
}

TEST(AlertTest, EnabledEmailWithDefaults) {
  auto o = read(kAlert, R"({"emailAlert": {"@type": "Enabled"}})");
  EXPECT_EQ(o.encode(), hex("00 00 00 01 00 00 00 00 00 00 01"));
  EXPECT_EQ(findings(o), (std::vector<std::string>{
                             "Property 'else' is required", "Property 'body' is required",
                             "Property 'fromAddress' is required", "Property 'subject' is required",
                             "Property 'to' is below minimum length of 1"}));
  auto disabled = read(kAlert, R"({"emailAlert": {"@type": "Disabled", "subject": "x"}})");
  EXPECT_EQ(*disabled.get<Alert>(), Alert{});
}

TEST(AlertTest, SetsAndOptionalTexts) {
  auto to = [](const char* json) {
    return read(kAlert, std::string(R"({"emailAlert": {"@type": "Enabled", "to": )") + json + "}}")
        .get<Alert>()
        ->emailAlert.enabled.to;
  };
  EXPECT_EQ(to(R"({"x": true, " x ": true, "y": false})"), std::vector<std::string>{"x"});
  EXPECT_EQ(to(R"({"b": true, "a": true, "c": null})"), (std::vector<std::string>{"a", "b"}));

  auto named = read(kAlert, R"({"emailAlert": {"@type": "Enabled", "fromName": ""}})");
  EXPECT_EQ(named.encode(), hex("00 00 00 01 00 00 01 00 00 00 00 01"));
  EXPECT_EQ(findings(named)[3], "Property 'fromName' is required");

  auto event = read(kAlert, R"({"eventAlert": {"@type": "Enabled"}})");
  EXPECT_EQ(event.encode(), hex("00 00 00 00 01 00 01"));
  EXPECT_EQ(findings(event), std::vector<std::string>{"Property 'else' is required"});
  EXPECT_EQ(value_json(event)["eventAlert"], parse(R"({"eventMessage": null, "@type": "Enabled"})"));
}

TEST(AlertTest, ConditionListIsOrderedByNumber) {
  auto o = read(kAlert, R"({"condition": {"match": {"10": {"if": "x", "then": "1"}, "9": {"if": "y", "then": "2"}}, "else": "e"}})");
  const auto& m = o.get<Alert>()->condition.match;
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].value.if_, "y");
  EXPECT_EQ(m[1].value.if_, "x");
  auto dup = read(kAlert, R"({"condition": {"match": {"1": {"if": "x"}, "01": {"if": "y"}}}})");
  ASSERT_EQ(dup.get<Alert>()->condition.match.size(), 1u);
  EXPECT_EQ(dup.get<Alert>()->condition.match[0].value.if_, "x");

  auto c = read(kAlert, R"({"condition": {"match": {"0": {"if": "a", "then": "b"}}, "else": "c"}})");
  EXPECT_EQ(c.encode(), hex("00 01 01 61 01 62 01 63 00 00 01"));
  EXPECT_EQ(value_json(c)["condition"], parse(R"({"match": {"0": {"if": "a", "then": "b"}}, "else": "c"})"));
  EXPECT_TRUE(findings(c).empty());
}

TEST(AlertTest, StoredForms) {
  EXPECT_FALSE(decodes(kAlert, "00 00 00 02 00 01"));
  EXPECT_FALSE(decodes(kAlert, "00 00 00 01 00 00 02 00 00 00 01"));
  EXPECT_FALSE(decodes(kAlert, "00 00 00 00 00 02"));
  EXPECT_FALSE(decodes(kAlert, "00 00 00 00 00"));
  EXPECT_EQ(decode(kAlert, "00 00 00 80 00 00 01 FF"), read(kAlert, "{}"));
  auto enabled = decode(kAlert, "00 00 00 81 00 00 00 00 00 00 00 01");
  EXPECT_EQ(enabled.get<Alert>()->emailAlert.variant, schema::AlertEmail::kEnabled);
  auto dup = decode(kAlert, "00 00 00 01 01 62 01 66 00 01 73 02 01 61 01 61 00 01");
  EXPECT_EQ(dup.get<Alert>()->emailAlert.enabled.to, (std::vector<std::string>{"a", "a"}));
  EXPECT_EQ(findings(dup), std::vector<std::string>{"Property 'else' is required"});
}

}  // namespace
}  // namespace v016::registry
