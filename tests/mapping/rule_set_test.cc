#include "mapping/rule_set.h"

#include <gtest/gtest.h>

#include "mapping/builtin.h"

namespace mapping {
namespace {

std::string display_rule_set(std::string_view text) {
  auto rules = compile_rule_file("f", text);
  return rules ? "ok" : rules.error().to_string();
}

template <class V>
std::size_t inner_count(const NameMap<NameMap<V>>& map) {
  std::size_t n = 0;
  for (const auto& [name, inner] : map) n += inner.size();
  return n;
}

TEST(RuleSet, BuiltInMainText) {
  auto rules = compile_rule_file("v016_to_v1.toml", builtin_rule_text());
  ASSERT_TRUE(rules) << rules.error().to_string();
  EXPECT_TRUE(builtin_rule_text().starts_with("# Tarnwick v0.16.27 -> v1.0 registry mapping.\n"));
  EXPECT_EQ(rules->objects.size(), 3u);
  EXPECT_EQ(inner_count(rules->variants), 7u);
  EXPECT_EQ(rules->variants.size(), 5u);
  EXPECT_EQ(inner_count(rules->properties), 212u);
  EXPECT_EQ(rules->properties.size(), 119u);
  EXPECT_EQ(inner_count(rules->enums), 159u);
  EXPECT_EQ(rules->enums.size(), 15u);
  EXPECT_EQ(rules->defaults.size(), 21u);
  std::size_t defaults = 0;
  for (const auto& [name, d] : rules->defaults) defaults += d.properties.size() + (d.all ? 1 : 0);
  EXPECT_EQ(defaults, 23u);
  EXPECT_EQ(rules->expression_functions.size(), 2u);
  EXPECT_EQ(rules->permission_grants.size(), 19u);
  EXPECT_EQ(rules->sign_in_grants.size(), 3u);
  EXPECT_EQ(rules->default_roles.added_in_v016, (std::vector<std::string>{"jmapFileNodeCopy", "scimAccess"}));
  EXPECT_EQ(rules->default_roles.min_coverage, 90);
  EXPECT_EQ(rules->spam_tags.added.size(), 36u);
  EXPECT_TRUE(rules->enum_separators.empty());

  // Entries that carry the distinctive forms.
  EXPECT_EQ(rules->objects.at("x:SpamLlm"), (ObjectRule{"x:SpamAi", Transform::spam_llm_to_ai}));
  EXPECT_EQ(rules->variants.at("x:Action").at("ReloadSettings").kind, VariantRule::Kind::payload_compatible);
  const auto& move = rules->properties.at("x:Email").at("encryptAtRest");
  EXPECT_EQ(move.kind, PropertyRule::Kind::move);
  EXPECT_EQ(move.schema, "x:Encryption");
  EXPECT_EQ(move.to, "atRestEnable");
  const auto& vars = rules->properties.at("x:DmarcReportSettings").at("aggregateDkimSignDomain");
  EXPECT_EQ(vars.transform, Transform::expression_removed_vars);
  EXPECT_EQ(vars.variables, std::vector<std::string>{"rcpt_domain"});
  EXPECT_EQ(rules->properties.at("x:DnsServerPorkbun").at("secret").kind, PropertyRule::Kind::drop);
  EXPECT_EQ(rules->properties.at("x:DnsServerPorkbun").at("secretApiKey").to, "secret");
  EXPECT_EQ(rules->enums.at("EventType").at("dkim.signature-expired").to,
            (std::vector<std::string>{"dkim.signature-invalid", "arc.signature-invalid", "dkim2.timestamp-invalid"}));
  EXPECT_EQ(rules->enums.at("MetricType").size(), 45u);
  // The comparator of index 5 changes its name, not its meaning.
  EXPECT_EQ(rules->enums.at("SieveCapability").at("comparator-dorovoz").to,
            std::vector<std::string>{"comparator-elbonia"});
  EXPECT_FALSE(rules->enums.at("Permission").at("sysLogCreate").to.has_value());
  EXPECT_EQ(rules->expression_functions.at("counter_get"), (ExpressionFunction{"key_incr", {"0"}, PromptId::counter_read}));
  EXPECT_EQ(rules->expression_functions.at("counter_incr"), (ExpressionFunction{"key_incr", {}, std::nullopt}));
  EXPECT_EQ(rules->defaults.at("x:Cache").all, DefaultPolicy::inherit);
  EXPECT_EQ(rules->defaults.at("x:Cache").properties.at("dnsRbl"), DefaultPolicy::inherit);
  EXPECT_EQ(rules->permission_grants.front().first, "imapMetadataGet");
  EXPECT_EQ(rules->permission_grants.front().second, (std::vector<std::string>{"imapSelect", "imapExamine"}));
  EXPECT_EQ(rules->spam_tags.renamed.at("DISPOSABLE_REPLYTO"), "DISPOSABLE_REPLY_TO");
  EXPECT_EQ(rules->spam_tags.removed_prefixes, std::vector<std::string>{"LLM_"});
  EXPECT_EQ(rules->spam_tags.added.front(), (std::pair<std::string, double>{"AI_BULK_SPAM_HIGH", 5.0}));
  EXPECT_EQ(rules->spam_tags.added.back(), (std::pair<std::string, double>{"URL_REDIRECTOR_INSECURE", 2.0}));
}

TEST(RuleSet, BuiltInNormalisationText) {
  auto rules = compile_rule_file("normalize_016x.toml", builtin_normalisation_text());
  ASSERT_TRUE(rules) << rules.error().to_string();
  ASSERT_EQ(rules->enum_separators.size(), 1u);
  EXPECT_EQ(rules->enum_separators.at("Locale"), (std::pair<std::string, std::string>{"_", "-"}));
  EXPECT_EQ(rules->enums.at("Locale").size(), 34u);
  EXPECT_EQ(rules->enums.at("Locale").at("POSIX").to, std::vector<std::string>{"en-US"});
  EXPECT_EQ(rules->variants.at("x:DnsServer").at("Sig0"), (VariantRule{VariantRule::Kind::rename, "Deprecated1", {}}));
  EXPECT_EQ(rules->properties.at("x:S3Store").at("accessKey").conversion, Conversion::string_to_public_optional);
}

TEST(RuleSet, SameRuleWrittenTwoWays) {
  const auto a = compile_rule_file("f", "version = 1\nobjects.a = \"b\"\nproperties.s.p = \"q\"\nenums.E.v = \"w\"\n");
  const auto b = compile_rule_file("f",
                                   "version = 1\nobjects.a = { to = \"b\" }\n"
                                   "properties.s.p = { to = \"q\", convert = \"compatible\" }\n"
                                   "enums.E.v = { to = [\"w\"] }\n");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->objects, b->objects);
  EXPECT_EQ(a->properties, b->properties);
  EXPECT_EQ(a->enums, b->enums);
  EXPECT_EQ(a->objects.at("a"), (ObjectRule{"b", ObjectRule::Keep{}}));
}

TEST(RuleSet, CompiledForms) {
  auto rules = compile_rule_file("f",
                                 "version = 1\n"
                                 "objects.d = { drop = true, to = \"n\" }\n"
                                 "objects.k = {}\n"
                                 "objects.o = { drop = false }\n"
                                 "variants.U.p = { payload = \"compatible\", drop = true }\n"
                                 "properties.s.c = { convert = \"string_to_unsigned\" }\n"
                                 "properties.s.r = { to = \"n\", convert = \"string_to_unsigned\" }\n"
                                 "properties.s.m = { move = \"x:A.b.c\" }\n"
                                 "properties.s.t = { transform = \"expression_removed_vars\", params = { variables = [\"v\"] } }\n"
                                 "defaults.s = { \"*\" = \"pin\", q = \"inherit\" }\n"
                                 "default_roles = { min_coverage = 100 }\n"
                                 "permission_grants = { b = [\"x\"], a = [\"y\"] }\n");
  ASSERT_TRUE(rules) << rules.error().to_string();
  EXPECT_EQ(rules->objects.at("d"), (ObjectRule{"n", ObjectRule::Drop{}}));
  EXPECT_EQ(rules->objects.at("k"), (ObjectRule{std::nullopt, ObjectRule::Keep{}}));
  EXPECT_EQ(rules->objects.at("o"), rules->objects.at("k"));
  EXPECT_EQ(rules->variants.at("U").at("p").kind, VariantRule::Kind::payload_compatible);
  const auto& p = rules->properties.at("s");
  EXPECT_EQ(p.at("c").kind, PropertyRule::Kind::convert);
  EXPECT_EQ(p.at("c").conversion, Conversion::string_to_unsigned);
  EXPECT_EQ(p.at("r").kind, PropertyRule::Kind::rename);
  EXPECT_EQ(p.at("r").conversion, Conversion::string_to_unsigned);
  EXPECT_EQ(p.at("m").schema, "x:A");
  EXPECT_EQ(p.at("m").to, "b.c");
  EXPECT_EQ(static_cast<int>(p.at("t").transform), 14);
  EXPECT_EQ(p.at("t").variables, std::vector<std::string>{"v"});
  EXPECT_EQ(rules->defaults.at("s").all, DefaultPolicy::pin);
  EXPECT_FALSE(rules->defaults.at("s").properties.contains("*"));
  EXPECT_EQ(rules->default_roles.min_coverage, 100);
  EXPECT_EQ(rules->permission_grants.front().first, "a");
}

TEST(RuleSet, TextOfOnlyTheVersion) {
  auto rules = compile_rule_file("f", "version = 1");
  ASSERT_TRUE(rules);
  EXPECT_TRUE(rules->objects.empty() && rules->properties.empty() && rules->spam_tags.added.empty());
  EXPECT_EQ(rules->default_roles.min_coverage, 0);
}

TEST(RuleSet, CompileErrors) {
  const std::pair<std::string, std::string> cases[] = {
      {"version = 2", "f: rule version: unsupported 2"},
      {"version = 1\nobjects.a = { convert = \"compatible\" }", "f: rule a: convert is not allowed here"},
      {"version = 1\nobjects.a = { payload = \"compatible\" }", "f: rule a: payload is not allowed here"},
      {"version = 1\nobjects.a = { drop = true, transform = \"dns_sig0\" }", "f: rule a: drop and transform"},
      {"version = 1\nobjects.a = { transform = \"Dns_sig0\" }", "f: rule a: unknown transform Dns_sig0"},
      {"version = 1\nobjects.a = { to = [\"b\"] }", "f: rule a: a list target is only valid for enums"},
      {"version = 1\nvariants.U.v = { payload = \"other\" }", "f: rule U.v: expected exactly one of to, drop, transform"},
      {"version = 1\nvariants.U.v = { to = \"a\", transform = \"dns_sig0\" }",
       "f: rule U.v: expected exactly one of to, drop, transform"},
      {"version = 1\nvariants.U.v = { to = [\"a\"] }", "f: rule U.v: a list target is only valid for enums"},
      {"version = 1\nproperties.s.p = { convert = \"nope\", drop = true, move = \"a.b\" }", "f: rule s.p: unknown conversion nope"},
      {"version = 1\nproperties.s.p = { convert = \"compatible\", transform = \"permissions\" }",
       "f: rule s.p: conflicting rule keys"},
      {"version = 1\nproperties.s.p = { params = { variables = [] } }", "f: rule s.p: conflicting rule keys"},
      {"version = 1\nproperties.s.p = { to = \"q\", drop = true }", "f: rule s.p: conflicting rule keys"},
      {"version = 1\nproperties.s.p = { move = \"nodot\" }", "f: rule s.p: move target is object.property"},
      {"version = 1\nproperties.s.p = { drop = false }", "f: rule s.p: empty rule"},
      {"version = 1\nproperties.s.p = { payload = \"compatible\" }", "f: rule s.p: empty rule"},
      {"version = 1\nenums.E.v = { to = [] }", "f: rule E.v: expected to or drop"},
      {"version = 1\nenums.E.v = { drop = false }", "f: rule E.v: expected to or drop"},
      {"version = 1\nenums.E.v = { to = \"a\", drop = true }", "f: rule E.v: expected to or drop"},
      {"version = 1\nenums.E.v = { transform = \"dns_sig0\", move = \"a.b\" }", "f: rule E.v: move is not allowed here"},
      {"version = 1\nenums.EventType.\"dkim.modified\" = { convert = \"compatible\" }",
       "f: rule EventType.dkim.modified: convert is not allowed here"},
      {"version = 1\ndefaults.s.p = \"Pin\"", "f: rule defaults.s.p: pin or inherit"},
      {"version = 1\nexpression_functions.f = { to = \"g\", prompt = \"nope\" }", "f: rule expression_functions.f: unknown prompt"},
      {"version = 1\ndefault_roles.min_coverage = 101", "f: rule default_roles.min_coverage: must be a percentage"},
      // The first failing entry in byte order of the keys.
      {"version = 1\nobjects.b = { drop = true, transform = \"spam_tag\" }\nobjects.a = { to = [] }",
       "f: rule a: a list target is only valid for enums"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(display_rule_set(text), expected) << text;
}

TEST(RuleSet, NamesOfTransformsAndConversions) {
  EXPECT_EQ(transform_from_name("email_compression"), Transform::email_compression);
  EXPECT_EQ(transform_name(Transform::ai_model_union), "ai_model_union");
  EXPECT_EQ(transform_from_name("Spam_tag"), std::nullopt);
  EXPECT_EQ(conversion_from_name("string_to_public_optional"), Conversion::string_to_public_optional);
  EXPECT_EQ(conversion_name(Conversion::set_to_scalar), "set_to_scalar");
  EXPECT_EQ(default_policy_from_name("inherit "), std::nullopt);
}

}  // namespace
}  // namespace mapping
