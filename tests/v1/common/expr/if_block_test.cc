#include "v1/common/expr/if_block.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/toml/toml.h"
#include "support/paths.h"
#include "v1/store/registry/bootstrap.h"

namespace v1::common::expr {
namespace {

using v1::registry::ObjectType;
using v1::registry::schema::ExpressionMatch;
using v1::registry::schema::Item;
using Stored = v1::registry::schema::Expression;

constexpr std::uint64_t kObject = 20080258862541;
const ObjectType kKind{7};
constexpr std::uint16_t kProperty = 42;

Stored stored(std::vector<std::pair<std::string, std::string>> conditions, std::string otherwise) {
  Stored s;
  std::uint32_t n = 0;
  for (auto& [i, t] : conditions) s.match.push_back(Item<ExpressionMatch>{n++, ExpressionMatch{i, t}});
  s.else_ = std::move(otherwise);
  return s;
}

struct Context {
  v1::store::registry::Bootstrap bootstrap{v1::store::Registry(v1::store::Store(), {})};

  // The recorded messages, each checked to name the object and the property.
  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (const auto& issue : bootstrap.issues()) {
      const auto& invalid = std::get<v1::store::registry::InvalidIssue>(issue);
      EXPECT_EQ(invalid.id, kObject);
      EXPECT_EQ(invalid.kind, kKind);
      for (const auto& e : invalid.errors) {
        EXPECT_EQ(e.property, v1::registry::Property(kProperty));
        out.push_back(e.text);
      }
    }
    return out;
  }
};

IfBlockSpec spec_with(const Stored& value, std::optional<Stored> fallback = stored({}, "'fallback'")) {
  IfBlockSpec spec;
  spec.default_value = std::move(fallback);
  spec.value = &value;
  spec.property = kProperty;
  return spec;
}

TEST(IfBlock, StoredValueErrorsAreRecordedAndTheDefaultUsed) {
  struct Case {
    Stored value;
    const char* message;
  };
  const Case cases[] = {
      {stored({{"rcpt", "1"}}, ""), "Missing 'else' block in 'if' expression"},
      // Emptiness is checked before anything is parsed.
      {stored({{"rcpt", "1"}, {"(", ""}}, ")"), "All 'if' and 'then' blocks must be non-empty"},
      {stored({{"rcpt", "1"}, {"size", "("}}, "(("), "Error parsing 'else' expression: Unmatched open parenthesis"},
      {stored({{"rcpt", "1"}, {"size", "count(1, 2)"}}, "0"),
       "Error parsing 'then' expression in condition #2: Expression function count expected 1 arguments, got 2"},
      {stored({{"1 +* ]", "1"}}, "0"), "Error parsing 'if' expression in condition #1: Mismatched parentheses"},
  };
  for (const Case& c : cases) {
    Context context;
    IfBlock block = IfBlock::from_default_text(context.bootstrap, kObject, kKind, spec_with(c.value));
    EXPECT_EQ(context.messages(), std::vector<std::string>{c.message});
    ASSERT_TRUE(block.conditions.empty());
    ASSERT_EQ(block.default_expression.items.size(), 1u);
    EXPECT_EQ(block.default_expression.items[0].value, Value(std::string("fallback")));
    EXPECT_EQ(block.object_id, kObject);
    EXPECT_EQ(block.property, kProperty);
  }
}

TEST(IfBlock, EmptyValueGivesTheEmptyBlockWithoutError) {
  Context context;
  Stored empty;
  IfBlock block = IfBlock::from_default_text(context.bootstrap, kObject, kKind, spec_with(empty));
  EXPECT_TRUE(context.messages().empty());
  EXPECT_TRUE(block.program.instructions.empty());
  EXPECT_EQ(block.program.max_stack_depth, 0u);
  EXPECT_FALSE(Expression::parse(context.bootstrap, kObject, kKind, spec_with(empty), empty).has_value());
  EXPECT_TRUE(context.messages().empty());
}

TEST(IfBlock, FailedValueWithoutDefaultGivesTheEmptyBlock) {
  Context context;
  Stored bad = stored({}, "(");
  IfBlock block = IfBlock::from_default_text(context.bootstrap, kObject, kKind, spec_with(bad, std::nullopt));
  EXPECT_EQ(context.messages().size(), 1u);
  EXPECT_TRUE(block.program.instructions.empty());
}

TEST(IfBlock, GoodValueCompilesWithItsConditions) {
  Context context;
  Stored value = stored({{"rcpt_domain == 'a.org'", "1"}, {"size > 10", "2"}}, "   ");
  IfBlock block = IfBlock::from_default_text(context.bootstrap, kObject, kKind, spec_with(value));
  EXPECT_TRUE(context.messages().empty());
  EXPECT_EQ(block.conditions.size(), 2u);
  EXPECT_TRUE(block.default_expression.items.empty());  // spaces only: an empty expression, not "not set"
  EXPECT_EQ(block.program.instructions.size(), 9u);
}

TEST(IfBlock, AllowedNamesComeFromTheSpec) {
  Context context;
  Stored value = stored({{"rcpt == 'x'", "1"}}, "0");
  IfBlockSpec spec = spec_with(value);
  spec.variables = {62};      // rcpt_domain
  spec.constants = {64 + 1};  // bit 1: strict
  IfBlock block = IfBlock::from_default_text(context.bootstrap, kObject, kKind, spec);
  EXPECT_EQ(context.messages(), std::vector<std::string>{
                                    "Error parsing 'if' expression in condition #1: Variable rcpt not allowed in this context"});
  AllowedNames names = allowed_names(spec);
  EXPECT_TRUE(names.allows_constant(1));
  EXPECT_FALSE(names.allows_constant(0));
}

TEST(IfBlockDeathTest, DefaultThatDoesNotCompileStopsTheProgram) {
  Stored bad = stored({}, "(");
  EXPECT_DEATH(
      {
        Context context;
        IfBlock::from_default_text(context.bootstrap, kObject, kKind, spec_with(bad, stored({}, ")")));
      },
      "Valid default expression");
}

// Collects the default of every Expression field in the schema data.
void collect_defaults(const toml::node& node, const std::string& where, std::vector<std::pair<std::string, Stored>>& out) {
  if (const toml::table* t = node.as_table()) {
    if (t->get("type") && t->get("type")->value<std::string>() == "Expression") {
      if (const toml::table* d = t->get("default") ? t->get("default")->as_table() : nullptr) {
        Stored s;
        s.else_ = d->get("else") ? d->get("else")->value<std::string>().value_or("") : "";
        if (const toml::array* m = d->get("match") ? d->get("match")->as_array() : nullptr) {
          std::uint32_t n = 0;
          for (const toml::node& entry : *m) {
            const toml::table& e = *entry.as_table();
            s.match.push_back(Item<ExpressionMatch>{
                n++, ExpressionMatch{e["if"].value<std::string>().value_or(""), e["then"].value<std::string>().value_or("")}});
          }
        }
        out.emplace_back(where + "." + t->get("name")->value<std::string>().value_or("?"), std::move(s));
      }
    }
    for (const auto& [key, child] : *t) collect_defaults(child, where + "." + std::string(key.str()), out);
  } else if (const toml::array* a = node.as_array()) {
    for (const toml::node& child : *a) collect_defaults(child, where, out);
  }
}

TEST(IfBlock, EveryExpressionDefaultOfTheSchemaCompiles) {
  std::vector<std::pair<std::string, Stored>> defaults;
  for (const auto& file : std::filesystem::directory_iterator(tw::testing::source_dir() / "schema" / "v1")) {
    if (file.path().extension() != ".toml") continue;
    std::ifstream in(file.path());
    std::stringstream text;
    text << in.rdbuf();
    auto table = platform::toml::parse(text.str());
    ASSERT_TRUE(table.has_value()) << file.path();
    collect_defaults(*table, file.path().stem().string(), defaults);
  }
  EXPECT_FALSE(defaults.empty());
  for (const auto& [name, value] : defaults) {
    Context context;
    IfBlockSpec spec;
    spec.value = &value;
    auto block = Expression::parse(context.bootstrap, kObject, kKind, spec, value);
    EXPECT_TRUE(block.has_value() || (value.match.empty() && value.else_.empty())) << name;
    EXPECT_TRUE(context.bootstrap.issues().empty()) << name << ": " << context.messages().front();
  }
}

}  // namespace
}  // namespace v1::common::expr
