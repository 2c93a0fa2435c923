#include "mapping/catalogue.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "mapping/builtin.h"

namespace mapping {
namespace {

using platform::json::Json;

// The built-in text with `from` replaced by `to` (once).
std::string edited(std::string_view from, std::string_view to) {
  std::string text(builtin_catalogue_text());
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

std::string display_catalogue(const std::string& text) {
  auto catalogue = load_catalogue(text);
  return catalogue ? "ok" : catalogue.error().to_string();
}

TEST(Catalogue, BuiltIn) {
  auto catalogue = load_catalogue(builtin_catalogue_text());
  ASSERT_TRUE(catalogue) << catalogue.error().to_string();
  ASSERT_EQ(catalogue->sections().size(), 6u);
  EXPECT_EQ(catalogue->sections()[4].id, "ai_spam");
  EXPECT_EQ(catalogue->sections()[4].title, "AI and spam filtering");
  std::size_t fields = 0;
  for (std::size_t i = 0; i < kPromptCount; ++i) {
    EXPECT_EQ(catalogue->prompts()[i].id, static_cast<PromptId>(i));
    fields += catalogue->prompts()[i].fields.size();
  }
  EXPECT_EQ(fields, 43u);
  const Prompt& counter = catalogue->prompt(PromptId::counter_read);
  EXPECT_EQ(counter.section, 5u);
  EXPECT_EQ(counter.scope, Scope::instance);
  EXPECT_TRUE(counter.objects.empty());
  EXPECT_TRUE(counter.recommendation.has_value());
  EXPECT_EQ(catalogue->prompt(PromptId::oidc_directory).objects, std::vector<std::string>{"x:Directory"});
  EXPECT_FALSE(catalogue->prompt(PromptId::blob_store).recommendation.has_value());

  const auto& categories = catalogue->prompt(PromptId::categories).fields.at(0);
  EXPECT_EQ(categories.kind.tag, FieldKind::Tag::multi_choice);
  EXPECT_EQ(categories.kind.options.size(), 16u);
  EXPECT_EQ(categories.default_value->size(), 16u);
  const auto& hops = catalogue->prompt(PromptId::http_forwarded).fields.at(1);
  EXPECT_EQ(hops.kind.min, 1.0);
  EXPECT_EQ(hops.kind.max, 16.0);
  EXPECT_EQ(hops.when->test, Condition::Test::not_equals);
  const auto& client_id = catalogue->prompt(PromptId::azure_auth).fields.at(2);
  EXPECT_FALSE(client_id.when.has_value());
  EXPECT_EQ(client_id.required.tag, Requirement::Tag::conditional);
  EXPECT_TRUE(client_id.required.is_required({}));
  EXPECT_FALSE(client_id.required.is_required({{"mode", "ManagedIdentity"}}));
  const auto& replacement = catalogue->prompt(PromptId::dns_sig0).fields.at(1);
  EXPECT_EQ(replacement.kind.tag, FieldKind::Tag::object);
  EXPECT_EQ(replacement.kind.schema, "x:DnsServer");
  EXPECT_EQ(*catalogue->prompt(PromptId::changed_defaults).fields.at(1).default_value, Json::object());
}

TEST(Catalogue, PromptOrderInTheTextDoesNotMatter) {
  // Move the first prompt table to the end of the text.
  std::string text(builtin_catalogue_text());
  const auto start = text.find("[prompt.blob_store]");
  const auto end = text.find("[prompt.", start + 1);
  std::string moved = text.substr(start, end - start);
  text.erase(start, end - start);
  text += "\n" + moved;
  auto a = load_catalogue(text);
  auto b = load_catalogue(builtin_catalogue_text());
  ASSERT_TRUE(a && b);
  for (std::size_t i = 0; i < kPromptCount; ++i) {
    EXPECT_EQ(a->prompts()[i].title, b->prompts()[i].title);
    EXPECT_EQ(a->prompts()[i].fields.size(), b->prompts()[i].fields.size());
  }
}

// A prompt table with an unknown id whose section and scope are bad too.
std::string kExtra(std::string_view id) {
  return fmt::format("\n[prompt.{}]\nsection = \"none\"\nscope = \"never\"\ntrigger = \"\"\ntitle = \"\"\n"
                     "v016 = \"\"\nv1 = \"\"\nfields = []\n",
                     id);
}

TEST(Catalogue, CheckFailures) {
  const std::pair<std::string, std::string> cases[] = {
      {edited("version = 1", "version = 2"), "prompts.toml: unsupported version 2"},
      {edited("[prompt.changed_defaults]", "[prompt.changed_defaultz]"), "prompts.toml: missing prompt changed_defaults"},
      {edited("[prompt.blob_store]", "[prompt.zzz]"), "prompts.toml: missing prompt blob_store"},
      {std::string(builtin_catalogue_text()) + kExtra("foo"), "prompts.toml: unknown prompt foo"},
      {std::string(builtin_catalogue_text()) + kExtra("b") + kExtra("a"), "prompts.toml: unknown prompt a"},
      {edited("[prompt.blob_store]", "[prompt.zzz]") + kExtra("foo"), "prompts.toml: missing prompt blob_store"},
      {edited("section = \"target\"", "section = \"nowhere\""), "prompts.toml: blob_store: unknown section nowhere"},
      {edited("id = \"target\"", "id = \"targets\""), "prompts.toml: blob_store: unknown section target"},
      {edited("scope = \"global\"", "scope = \"Global\""), "prompts.toml: blob_store: scope Global"},
      {edited("kind = \"choice\", default = \"ManagedIdentity\", options = [",
              "kind = \"choice\", default = \"ManagedIdentity\", options = [] }, { name = \"x\", label = \"\", kind = \"string\", "
              "z = ["),
       "prompts.toml: invalid TOML: unknown field `z`, expected one of `name`, `label`, `kind`, `default`, `options`, "
       "`when`, `required`, `min`, `max`, `schema`"},
      {edited("name = \"mode\", label = \"Authentication\", kind = \"choice\", default = \"ManagedIdentity\", options = [",
              "name = \"mode\", label = \"Authentication\", kind = \"choice\", default = \"ManagedIdentity\" }, { name = \"y\", "
              "label = \"\", kind = \"list\", default = ["),
       "prompts.toml: azure_auth.mode: options required"},
      {edited("kind = \"choice\", default = \"reuse\"", "kind = \"Choice\", default = \"reuse\""),
       "prompts.toml: blob_store.mode: unknown kind Choice"},
      {edited("when = { field = \"action\", equals = \"replace\" }", "when = { field = \"mode\", equals = \"replace\" }"),
       "prompts.toml: dns_sig0.replacement: unknown field mode"},
      {edited("kind = \"object\", schema = \"x:DnsServer\"", "kind = \"object\""), "prompts.toml: dns_sig0.replacement: schema required"},
      {edited("when = { field = \"action\", equals = \"replace\" }", "when = { field = \"action\" }"),
       "prompts.toml: dns_sig0.replacement: when needs equals or not_equals"},
      {edited("default = 1, min = 1, max = 16", "default = 20, min = 1, max = 16"),
       "prompts.toml: http_forwarded.hops: default: 20 is out of range"},
      {edited("default = 1, min = 1, max = 16", "default = 0.5, min = 1, max = 16"),
       "prompts.toml: http_forwarded.hops: default: 0.5 is out of range"},
      {edited("default = 1, min = 1, max = 16", "default = nan, min = 1, max = 16"),
       "prompts.toml: http_forwarded.hops: default: expected a number"},
  };
  for (const auto& [text, expected] : cases) {
    const std::string got = display_catalogue(text);
    EXPECT_TRUE(got.starts_with(expected)) << "expected " << expected << "\n     got " << got;
  }
}

TEST(Catalogue, ConditionsThatPass) {
  // A when naming the field itself, and a required condition naming no field.
  EXPECT_EQ(display_catalogue(edited("when = { field = \"action\", equals = \"replace\" }",
                           "when = { field = \"replacement\", equals = \"replace\" }")),
            "ok");
  EXPECT_EQ(display_catalogue(edited("required = { field = \"mode\"", "required = { field = \"nope\"")), "ok");
  // Two sections with one id: prompts refer to the first.
  auto twice = load_catalogue(edited("[[sections]]\nid = \"categories\"",
                                    "[[sections]]\nid = \"target\"\ntitle = \"Again\"\n[[sections]]\nid = \"categories\""));
  ASSERT_TRUE(twice);
  EXPECT_EQ(twice->sections().size(), 7u);
  EXPECT_EQ(twice->prompt(PromptId::edition).section, 0u);
  EXPECT_EQ(twice->prompt(PromptId::categories).section, 2u);
}

TEST(Catalogue, ShapeErrorsAreTomlErrors) {
  const std::pair<std::string, std::string> cases[] = {
      {"version = -1\nsections = []\nprompt = {}", "prompts.toml: invalid TOML: invalid value: integer `-1`, expected u32 at line 1 column 11"},
      {"version = \"1\"\nsections = []\nprompt = {}", "prompts.toml: invalid TOML: invalid type: string \"1\", expected u32"},
      {"version = 1\nsections = []\nprompt = {}\nextra = 1", "prompts.toml: invalid TOML: unknown field `extra`"},
      {"version = 1\nprompt = {}", "prompts.toml: invalid TOML: missing field `sections`"},
      {"version = 1\nsections = [{ id = \"a\" }]\nprompt = {}", "prompts.toml: invalid TOML: missing field `title`"},
  };
  for (const auto& [text, expected] : cases) {
    const std::string got = display_catalogue(text);
    EXPECT_TRUE(got.starts_with(expected)) << "expected " << expected << "\n     got " << got;
  }
  EXPECT_TRUE(display_catalogue(edited("trigger = \"always\"\n", "")).starts_with("prompts.toml: invalid TOML: missing field `trigger`"));
  EXPECT_TRUE(display_catalogue(edited("required = true", "required = \"yes\""))
                  .starts_with("prompts.toml: invalid TOML: data did not match any variant of untagged enum RawRequired"));
  // An empty sections array compiles no prompt.
  EXPECT_EQ(display_catalogue("version = 1\nsections = []\n" + std::string(builtin_catalogue_text()).substr(
                                                         std::string(builtin_catalogue_text()).find("[prompt."))),
            "prompts.toml: blob_store: unknown section target");
}

Field field_of(std::string_view kind, std::string_view extra = "") {
  auto doc = platform::toml::parse(fmt::format("f = {{ name = \"f\", label = \"F\", kind = \"{}\"{} }}", kind, extra));
  EXPECT_TRUE(doc);
  auto raw = read_raw_field(*doc->get("f"));
  EXPECT_TRUE(raw) << raw.error().message;
  auto field = compile_field(PromptId::edition, *raw);
  EXPECT_TRUE(field) << field.error().to_string();
  return *field;
}

TEST(Field, ValidateValue) {
  const auto options = std::string(", options = [{ value = \"a\", label = \"A\" }, { value = \"b\", label = \"B\" }]");
  struct Case {
    Field field;
    Json value;
    std::optional<std::string> problem;
  };
  const Case cases[] = {
      {field_of("choice", options), "a", std::nullopt},
      {field_of("choice", options), "x", "x is not one of the options"},
      {field_of("choice", options), 1, "expected a string"},
      {field_of("multi_choice", options), Json::array(), std::nullopt},
      {field_of("multi_choice", options), Json::array({"b", "b"}), std::nullopt},
      {field_of("multi_choice", options), Json::array({"x"}), "x is not one of the options"},
      {field_of("multi_choice", options), Json::array({3}), "expected a string"},
      {field_of("multi_choice", options), "a", "expected a list"},
      {field_of("bool"), true, std::nullopt},
      {field_of("bool"), "true", "expected true or false"},
      {field_of("number", ", min = 1, max = 16"), 1, std::nullopt},
      {field_of("number", ", min = 1, max = 16"), 16.0, std::nullopt},
      {field_of("number", ", min = 1, max = 16"), 0.5, "0.5 is out of range"},
      {field_of("number", ", min = 1, max = 16"), 20, "20 is out of range"},
      {field_of("number", ", min = 1"), 1e21, std::nullopt},
      {field_of("number", ", max = 1"), 1e21, "1000000000000000000000 is out of range"},
      {field_of("number", ", max = 0"), 1e-7, "0.0000001 is out of range"},
      {field_of("number"), nullptr, "expected a number"},
      {field_of("string", ", min = 5"), "", std::nullopt},
      {field_of("secret"), 5, "expected a string"},
      {field_of("list"), Json::array({"a", 1}), "expected a list of strings"},
      {field_of("list"), Json::array(), std::nullopt},
      {field_of("object", ", schema = \"x:DnsServer\""), Json::object(), std::nullopt},
      {field_of("object", ", schema = \"x:DnsServer\""), "s", "expected an object"},
      {field_of("policy_map"), Json{{"a/b", "pin"}, {"c", "inherit"}}, std::nullopt},
      {field_of("policy_map"), Json{{"a", "keep"}}, "expected a table of pin or inherit"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.field.validate_value(c.value), c.problem) << c.value.dump();
}

TEST(Field, CompileFailures) {
  const std::pair<std::string, std::string> cases[] = {
      {"kind = \"choice\", options = []", "prompts.toml: edition.f: options required"},
      {"kind = \"multi_choice\"", "prompts.toml: edition.f: options required"},
      {"kind = \"string\", required = { field = \"g\", equals = \"a\", not_equals = \"b\" }, when = { field = \"g\" }",
       "prompts.toml: edition.f: condition needs equals or not_equals"},
      {"kind = \"string\", default = 1979-05-27T07:32:00Z", "prompts.toml: edition.f: default: expected a string"},
      {"kind = \"list\", default = [\"a\", 1]", "prompts.toml: edition.f: default: expected a list of strings"},
      {"kind = \"policy_map\", default = { a = \"keep\" }", "prompts.toml: edition.f: default: expected a table of pin or inherit"},
  };
  for (const auto& [text, expected] : cases) {
    auto doc = platform::toml::parse("f = { name = \"f\", label = \"F\", " + text + " }");
    ASSERT_TRUE(doc) << text;
    auto raw = read_raw_field(*doc->get("f"));
    ASSERT_TRUE(raw) << raw.error().message;
    auto field = compile_field(PromptId::edition, *raw);
    ASSERT_FALSE(field) << text;
    EXPECT_EQ(field.error().to_string(), expected);
  }
  // A date-time default converts to the private date-time object and suits an object field.
  const Field dated = field_of("object", ", schema = \"x:A\", default = 1979-05-27T07:32:00Z");
  EXPECT_EQ(*dated.default_value, (Json{{"$__toml_private_datetime", "1979-05-27T07:32:00Z"}}));
  EXPECT_EQ(field_of("string", ", required = false").required.tag, Requirement::Tag::no);
}

TEST(Condition, Holds) {
  const Condition equals{"f", Condition::Test::equals, "a"};
  const Condition not_equals{"f", Condition::Test::not_equals, "a"};
  const std::pair<FieldAnswers, bool> cases[] = {
      {{}, false}, {{{"f", "a"}}, true}, {{{"f", "b"}}, false}, {{{"f", true}}, false}, {{{"g", "a"}}, false},
  };
  for (const auto& [answers, holds] : cases) {
    EXPECT_EQ(equals.holds(answers), holds);
    EXPECT_EQ(not_equals.holds(answers), !holds);
  }
  EXPECT_FALSE((Condition{"f", Condition::Test::equals, "true"}.holds({{"f", true}})));
}

TEST(PromptIds, Names) {
  for (std::size_t i = 0; i < kPromptCount; ++i) {
    EXPECT_EQ(prompt_id_from_name(prompt_name(static_cast<PromptId>(i))), static_cast<PromptId>(i));
  }
  EXPECT_EQ(prompt_name(PromptId::changed_defaults), "changed_defaults");
  EXPECT_EQ(prompt_id_from_name("Blob_store"), std::nullopt);
  EXPECT_EQ(prompt_id_from_name("blob_store "), std::nullopt);
}

}  // namespace
}  // namespace mapping
