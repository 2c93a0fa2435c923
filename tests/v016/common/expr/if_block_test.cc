// If-blocks: stored values compiled with their admitted names, and the
// built-in default in place of a stored value that does not compile.
#include "v016/common/expr/if_block.h"

#include <gtest/gtest.h>

#include "v016/common/expr/parser.h"

namespace v016::common::expr {
namespace {

using Stored = registry::schema::Expression;
using StoredMatch = registry::schema::ExpressionMatch;

Stored stored(std::vector<std::pair<std::string, std::string>> conditions, std::string otherwise) {
  Stored e;
  std::uint32_t n = 0;
  for (auto& [i, t] : conditions) e.match.push_back({n++, StoredMatch{std::move(i), std::move(t)}});
  e.else_ = std::move(otherwise);
  return e;
}

Expression compiled_items(std::string_view text) { return *parser::compile(text, {}, {}); }

IfBlockSpec spec_for(const Stored& value) {
  return IfBlockSpec{.default_value = stored({{"local_port == 25", "true"}}, "false"),
                     .value = &value,
                     .variables = {43, 55},
                     .constants = {},
                     .property = 7};
}

std::vector<std::string> messages(const config::SettingErrors& errors) {
  std::vector<std::string> out;
  for (const auto& e : errors.entries)
    for (const auto& p : e.properties) out.push_back(p.message);
  return out;
}

TEST(IfBlock, StoredValueCompiles) {
  config::SettingErrors errors;
  Stored value = stored({{"protocol == 'smtp'", "1"}}, "2");
  IfBlock b = IfBlock::parse_or_default(errors, 5, 9, spec_for(value));
  ASSERT_EQ(b.conditions.size(), 1u);
  EXPECT_EQ(b.conditions[0].if_, compiled_items("protocol == 'smtp'"));
  EXPECT_EQ(b.default_, compiled_items("2"));
  EXPECT_EQ(b.object_id, 5u);
  EXPECT_EQ(b.object_kind, 9);
  EXPECT_EQ(b.property, 7);
  EXPECT_TRUE(errors.entries.empty());
}

struct FallbackCase {
  Stored value;
  std::string message;
};

TEST(IfBlock, FailuresFallBackToTheDefault) {
  const std::vector<FallbackCase> cases = {
      {stored({{"local_port == 25", "true"}}, ""), "Missing 'else' block in 'if' expression"},
      {stored({{"local_port == 25", ""}}, "false"), "All 'if' and 'then' blocks must be non-empty"},
      {stored({}, "rcpt"), "Error parsing 'else' expression: Variable rcpt not allowed in this context"},
      {stored({{"local_port == 25", "true"}, {"local_port == 26", "(1"}}, "false"),
       "Error parsing 'then' expression in condition #2: Unmatched open parenthesis"},
      {stored({{"size", "true"}}, "false"),
       "Error parsing 'if' expression in condition #1: Variable size not allowed in this context"},
  };
  for (const auto& c : cases) {
    config::SettingErrors errors;
    IfBlock b = IfBlock::parse_or_default(errors, 5, 9, spec_for(c.value));
    ASSERT_EQ(b.conditions.size(), 1u) << c.message;
    EXPECT_EQ(b.conditions[0].if_, compiled_items("local_port == 25"));
    EXPECT_EQ(b.default_, compiled_items("false"));
    EXPECT_EQ(messages(errors), std::vector<std::string>{c.message});
    ASSERT_EQ(errors.entries.size(), 1u);
    EXPECT_EQ(errors.entries[0].object_id, 5u);
    EXPECT_EQ(errors.entries[0].object_kind, 9);
    EXPECT_EQ(errors.entries[0].properties[0].property, 7);
  }
}

TEST(IfBlock, UnsetValueGivesTheEmptyBlock) {
  config::SettingErrors errors;
  Stored value;
  IfBlock b = IfBlock::parse_or_default(errors, 5, 9, spec_for(value));
  EXPECT_TRUE(b.empty());
  EXPECT_EQ(b.property, 7);
  EXPECT_TRUE(errors.entries.empty());
  // Without a built-in default a failing value also gives the empty block.
  Stored bad = stored({}, "(");
  IfBlockSpec spec = spec_for(bad);
  spec.default_value.reset();
  EXPECT_TRUE(IfBlock::parse_or_default(errors, 5, 9, spec).empty());
  EXPECT_EQ(errors.entries.size(), 1u);
}

TEST(IfBlock, AllowedEndpoints) {
  config::SettingErrors errors;
  Stored value = stored({{"method == 'GET'", "200"}}, "remote_ip == '10.0.0.1'");
  IfBlockSpec spec = Http::allowed_endpoints_default(value);
  EXPECT_EQ(spec.variables, (std::vector<std::uint16_t>{40, 66, 68, 42, 43, 55, 35, 88, 51, 30, 45}));
  EXPECT_TRUE(spec.constants.empty());
  EXPECT_EQ(spec.property, 398);
  EXPECT_EQ(spec.default_value, stored({}, "200"));
  IfBlock b = IfBlock::parse_or_default(errors, 1, Http::kObjectKind, spec);
  EXPECT_EQ(b.conditions.size(), 1u);
  EXPECT_TRUE(errors.entries.empty());

  Stored rcpt = stored({}, "rcpt");
  b = IfBlock::parse_or_default(errors, 1, Http::kObjectKind, Http::allowed_endpoints_default(rcpt));
  EXPECT_TRUE(b.conditions.empty());
  EXPECT_EQ(b.default_, compiled_items("200"));
  EXPECT_EQ(messages(errors),
            std::vector<std::string>{"Error parsing 'else' expression: Variable rcpt not allowed in this context"});
  EXPECT_EQ(errors.entries[0].properties[0].property, 398);

  Stored unset;
  EXPECT_TRUE(IfBlock::parse_or_default(errors, 1, Http::kObjectKind, Http::allowed_endpoints_default(unset)).empty());
}

}  // namespace
}  // namespace v016::common::expr
