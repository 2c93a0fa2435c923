#include "mapping/raw_rules.h"

#include <gtest/gtest.h>

#include "mapping/builtin.h"
#include "mapping/rule_set.h"
#include "platform/toml/toml.h"

namespace mapping {
namespace {

// Reads the value `v` of a one-line document "v = <value>".
Read<RawRule> rule(std::string_view value) {
  static std::vector<platform::toml::Table> keep;
  auto doc = platform::toml::parse("v = " + std::string(value));
  EXPECT_TRUE(doc) << value;
  keep.push_back(std::move(*doc));
  return read_raw_rule(*keep.back().get("v"));
}

RawRuleTable table_to(RawTarget to) {
  RawRuleTable t;
  t.to = std::move(to);
  return t;
}

TEST(RawRule, Forms) {
  RawRuleTable full;
  full.to = RawTarget(std::vector<std::string>{"a", "b"});
  full.drop = true;
  full.convert = "c";
  full.transform = "t";
  full.move = "m.p";
  full.params = RawParams{{"x"}};
  full.payload = "compatible";
  RawRuleTable vars;
  vars.transform = "expression_removed_vars";
  vars.params = RawParams{{"rcpt_domain"}};
  const std::pair<std::string, RawRule> cases[] = {
      {"\"new\"", RawRule("new")},
      {"\"\"", RawRule("")},
      {"{}", RawRule(RawRuleTable{})},
      {"{ drop = false }", RawRule(RawRuleTable{})},
      {"{ to = [] }", RawRule(table_to(std::vector<std::string>{}))},
      {"{ to = \"n\" }", RawRule(table_to("n"))},
      {"{ payload = \"compatible\", params = { variables = [\"x\"] }, move = \"m.p\", transform = \"t\", convert = \"c\", "
       "drop = true, to = [\"a\", \"b\"] }",
       RawRule(full)},
      {"[[\"a\", \"b\"], true, \"c\", \"t\", \"m.p\", [[\"x\"]], \"compatible\"]", RawRule(full)},
      {"{ transform = \"expression_removed_vars\", params = { variables = [\"rcpt_domain\"] } }", RawRule(vars)},
      {"{ transform = \"expression_removed_vars\", params = [[\"rcpt_domain\"]] }", RawRule(vars)},
  };
  for (const auto& [text, expected] : cases) {
    auto read = rule(text);
    ASSERT_TRUE(read) << text << ": " << read.error().message;
    EXPECT_EQ(*read, expected) << text;
  }
}

TEST(RawRule, EveryBadShapeGivesTheOneMessage) {
  const char* cases[] = {
      "5", "1.5", "true", "1979-05-27", "[\"a\", \"b\"]", "{ drop = \"yes\" }", "{ to = 5 }", "{ to = [\"a\", 1] }",
      "{ convert = [\"c\"] }", "{ To = \"a\" }", "{ to = \"a\", extra = 1 }", "{ params = {} }",
      "{ params = { variables = [], other = 1 } }", "{ params = [] }",
  };
  for (const char* text : cases) {
    auto read = rule(text);
    ASSERT_FALSE(read) << text;
    EXPECT_EQ(read.error().message, "data did not match any variant of untagged enum RawRule") << text;
  }
}

TEST(RawRules, ReadingErrorsShowTheMessageAndPosition) {
  constexpr std::string_view kFifteen =
      "one of `version`, `objects`, `schemas`, `retired_enums`, `variants`, `properties`, `enums`, "
      "`enum_separators`, `defaults`, `permission_grants`, `sign_in_grants`, `default_roles`, "
      "`expression_functions`, `spam_tags`, `populated`";
  const std::pair<std::string, std::string> cases[] = {
      {"version = 1\n[objects]\nx = 5\n",
       "f: invalid TOML: data did not match any variant of untagged enum RawRule at line 3 column 5"},
      {"version = 1\n[properties.\"x:A\"]\nb = { to = \"a\", extra = 1 }\n",
       "f: invalid TOML: data did not match any variant of untagged enum RawRule at line 3 column 5"},
      {"version = 1\nObjects = {}\n", "f: invalid TOML: unknown field `Objects`, expected " + std::string(kFifteen) +
                                          " at line 2 column 1"},
      {"[objects]\n", "f: invalid TOML: missing field `version` at line 1 column 1"},
      {"version = \"1\"", "f: invalid TOML: invalid type: string \"1\", expected u32 at line 1 column 11"},
      {"version = 1.0", "f: invalid TOML: invalid type: floating point `1.0`, expected u32 at line 1 column 11"},
      {"version = -1", "f: invalid TOML: invalid value: integer `-1`, expected u32 at line 1 column 11"},
      {"version = 1\nobjects = 5", "f: invalid TOML: invalid type: integer `5`, expected a map at line 2 column 11"},
      {"version = 1\nspam_tags = true", "f: invalid TOML: invalid type: boolean `true`, expected struct RawSpamTags at line 2 column 13"},
      {"version = 1\n[spam_tags]\nRenamed = {}",
       "f: invalid TOML: unknown field `Renamed`, expected one of `renamed`, `removed_prefixes`, `added` at line 3 column 1"},
      {"version = 1\n[spam_tags.added]\nX = \"a\"", "f: invalid TOML: invalid type: string \"a\", expected f64 at line 3 column 5"},
      {"version = 1\nspam_tags.removed_prefixes = \"LLM_\"",
       "f: invalid TOML: invalid type: string \"LLM_\", expected a sequence at line 2 column 30"},
      {"version = 1\ndefault_roles.min_coverage = 256", "f: invalid TOML: invalid value: integer `256`, expected u8 at line 2 column 30"},
      {"version = 1\ndefault_roles.min_coverage = 90.0",
       "f: invalid TOML: invalid type: floating point `90.0`, expected u8 at line 2 column 30"},
      {"version = 1\ndefault_roles.min_coverage = \"90\"", "f: invalid TOML: invalid type: string \"90\", expected u8 at line 2 column 30"},
      {"version = 1\ndefault_roles = { coverage = 1 }",
       "f: invalid TOML: unknown field `coverage`, expected `added_in_v016` or `min_coverage` at line 2 column 19"},
      {"version = 1\ndefault_roles = 90", "f: invalid TOML: invalid type: integer `90`, expected struct RawDefaultRoles at line 2 column 17"},
      {"version = 1\nsign_in_grants = { permission = [] }",
       "f: invalid TOML: unknown field `permission`, expected `permissions` at line 2 column 20"},
      {"version = 1\nenum_separators.Locale = { from = \"_\" }", "f: invalid TOML: missing field `to` at line 2 column 26"},
      {"version = 1\nenum_separators.Locale = {}", "f: invalid TOML: missing field `from` at line 2 column 26"},
      {"version = 1\nenum_separators.Locale = \"_\"",
       "f: invalid TOML: invalid type: string \"_\", expected struct RawSeparator at line 2 column 26"},
      {"version = 1\nenum_separators.Locale = [\"_\"]",
       "f: invalid TOML: invalid length 1, expected struct RawSeparator with 2 elements at line 2 column 26"},
      {"version = 1\nenum_separators.Locale = { from = \"_\", to = 1 }",
       "f: invalid TOML: invalid type: integer `1`, expected a string at line 2 column 45"},
      {"version = 1\nenum_separators.Locale = { From = \"_\", to = \"-\" }",
       "f: invalid TOML: unknown field `From`, expected `from` or `to` at line 2 column 28"},
      {"version = 1\nexpression_functions = \"x\"", "f: invalid TOML: invalid type: string \"x\", expected a map at line 2 column 24"},
      {"version = 1\nexpression_functions.f = { append_args = [], prompt = \"counter_read\" }",
       "f: invalid TOML: data did not match any variant of untagged enum RawFunction at line 2 column 26"},
      {"version = 1\nexpression_functions.f = { to = \"g\", append_args = \"0\" }",
       "f: invalid TOML: data did not match any variant of untagged enum RawFunction at line 2 column 26"},
      {"version = 1\n[objects\n", "f: invalid TOML: "},  // a syntax error: only the frame is fixed
  };
  for (const auto& [text, expected] : cases) {
    auto rules = compile_rule_file("f", text);
    ASSERT_FALSE(rules) << text;
    EXPECT_EQ(rules.error().kind(), Error::Kind::Toml) << text;
    EXPECT_TRUE(rules.error().to_string().starts_with(expected)) << text << "\n  got " << rules.error().to_string();
    if (!expected.ends_with(": ")) {
      EXPECT_EQ(rules.error().to_string(), expected);
    }
  }
}

TEST(RawRules, DocumentationTablesOfTheBuiltInText) {
  auto doc = platform::toml::parse(builtin_rule_text());
  ASSERT_TRUE(doc);
  auto read = read_raw_rules(*doc);
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(read->schemas.size(), 4u);
  EXPECT_EQ(read->retired_enums.size(), 3u);
  EXPECT_EQ(read->populated.at("x:AzureStore.auth"), "azure_auth");
  EXPECT_EQ(read->populated.size(), 1u);
  EXPECT_EQ(read->expression_functions.begin()->first, "counter_get");
}

TEST(RawRules, KeyPathOfAFaultyValue) {
  auto doc = platform::toml::parse("version = 1\n[spam_tags.added]\nB = 1\nA = \"x\"\n");
  ASSERT_TRUE(doc);
  auto read = read_raw_rules(*doc);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().path, (std::vector<std::string>{"spam_tags", "added", "A"}));
}

TEST(RawRules, RecordsAndTheirPositionalForms) {
  auto doc = platform::toml::parse(
      "version = 1\n"
      "spam_tags = [{ A = \"B\" }, [], { X = 0, Y = -1 }, 5]\n"
      "default_roles = [[\"scimAccess\"], 90, 7]\n"
      "enum_separators.L = [\"_\", \"-\", \"ignored\"]\n"
      "[expression_functions.counter_get]\n"
      "to = \"key_incr\"\n"
      "append_args = [\"0\"]\n"
      "prompt = \"counter_read\"\n"
      "extra = 5\n");
  ASSERT_TRUE(doc);
  auto read = read_raw_rules(*doc);
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(read->spam_tags.renamed.at("A"), "B");
  EXPECT_EQ(read->spam_tags.added.at("Y"), -1.0);
  EXPECT_EQ(read->default_roles.added_in_v016, std::vector<std::string>{"scimAccess"});
  EXPECT_EQ(read->default_roles.min_coverage, 90);
  EXPECT_EQ(read->enum_separators.at("L"), (RawSeparator{"_", "-"}));
  EXPECT_EQ(read->expression_functions.at("counter_get"),
            RawFunction(RawFunctionTable{"key_incr", {"0"}, std::string("counter_read")}));
}

}  // namespace
}  // namespace mapping
