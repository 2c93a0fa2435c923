#include "mapping/rule_set.h"

#include <array>
#include <initializer_list>

#include <fmt/format.h>

#include "mapping/raw_rules.h"
#include "platform/toml/toml.h"

namespace mapping {
namespace {

constexpr std::array<std::string_view, 22> kTransforms = {
    "ai_model_union",     "spam_llm_to_ai",       "dns_sig0",
    "in_memory_cluster",  "azure_auth",           "s3_session_token",
    "oidc_directory",     "oidc_token_lifetimes", "oauth_registration",
    "client_ip_source",   "permissions",          "dmarc_envelope_from",
    "acme_description",   "search_fields_filter", "expression_removed_vars",
    "dezev_bundle",       "spam_tag",             "encryption_at_rest",
    "email_encrypt_on_append", "public_key_encryption", "oauth_client_scopes",
    "email_compression",
};

constexpr std::array<std::string_view, 6> kConversions = {
    "compatible", "string_to_unsigned", "unsigned_to_string", "scalar_to_set", "set_to_scalar",
    "string_to_public_optional",
};

template <class E, std::size_t N>
std::optional<E> find_name(const std::array<std::string_view, N>& names, std::string_view name) {
  for (std::size_t i = 0; i < N; ++i) {
    if (names[i] == name) return static_cast<E>(i);
  }
  return std::nullopt;
}

// One rule in table form; the rename form becomes a table with `to` only.
RawRuleTable as_table(const RawRule& rule) {
  if (const auto* s = std::get_if<std::string>(&rule)) {
    RawRuleTable table;
    table.to = RawTarget(*s);
    return table;
  }
  return std::get<RawRuleTable>(rule);
}

VariantRule variant_rule(VariantRule::Kind kind, std::string to = {}, Transform t = {}) {
  VariantRule r;
  r.kind = kind;
  r.to = std::move(to);
  r.transform = t;
  return r;
}

PropertyRule property_rule(PropertyRule::Kind kind) {
  PropertyRule r;
  r.kind = kind;
  return r;
}

bool is_list(const RawRuleTable& r) { return r.to && std::holds_alternative<std::vector<std::string>>(*r.to); }

// Compiles the entries of one text; `fail` builds the Rule errors.
class Compiler {
 public:
  explicit Compiler(std::string_view file) : file_(file) {}

  Error fail(std::string key, std::string detail) const { return Error::rule(file_, std::move(key), std::move(detail)); }

  // The first present key outside `allowed`, tested in the fixed order
  // convert, payload, move, params, transform, drop, to.
  std::optional<Error> check_allowed(const RawRuleTable& r, const std::string& key,
                                     std::initializer_list<std::string_view> allowed) const {
    const std::pair<std::string_view, bool> present[] = {
        {"convert", r.convert.has_value()}, {"payload", r.payload.has_value()},
        {"move", r.move.has_value()},       {"params", r.params.has_value()},
        {"transform", r.transform.has_value()}, {"drop", r.drop},
        {"to", r.to.has_value()},
    };
    for (const auto& [name, is_present] : present) {
      if (!is_present) continue;
      bool ok = false;
      for (auto a : allowed) ok = ok || a == name;
      if (!ok) return fail(key, fmt::format("{} is not allowed here", name));
    }
    return std::nullopt;
  }

  std::expected<Transform, Error> transform(const std::string& key, const std::string& name) const {
    if (auto t = transform_from_name(name)) return *t;
    return std::unexpected(fail(key, fmt::format("unknown transform {}", name)));
  }

  std::expected<ObjectRule, Error> object(const std::string& key, const RawRuleTable& r) const {
    if (auto e = check_allowed(r, key, {"to", "drop", "transform"})) return std::unexpected(*e);
    if (r.drop && r.transform) return std::unexpected(fail(key, "drop and transform"));
    ObjectRule out;
    if (r.drop) {
      out.action = ObjectRule::Drop{};
    } else if (r.transform) {
      auto t = transform(key, *r.transform);
      if (!t) return std::unexpected(t.error());
      out.action = *t;
    }
    if (is_list(r)) return std::unexpected(fail(key, "a list target is only valid for enums"));
    if (r.to) out.to = std::get<std::string>(*r.to);
    return out;
  }

  std::expected<VariantRule, Error> variant(const std::string& key, const RawRuleTable& r) const {
    if (auto e = check_allowed(r, key, {"to", "drop", "transform", "payload"})) return std::unexpected(*e);
    if (r.payload == "compatible") return variant_rule(VariantRule::Kind::payload_compatible);
    const int given = int(r.to.has_value()) + int(r.drop) + int(r.transform.has_value());
    if (given != 1) return std::unexpected(fail(key, "expected exactly one of to, drop, transform"));
    if (is_list(r)) return std::unexpected(fail(key, "a list target is only valid for enums"));
    if (r.to) return variant_rule(VariantRule::Kind::rename, std::get<std::string>(*r.to));
    if (r.drop) return variant_rule(VariantRule::Kind::drop);
    auto t = transform(key, *r.transform);
    if (!t) return std::unexpected(t.error());
    return variant_rule(VariantRule::Kind::transform, {}, *t);
  }

  std::expected<PropertyRule, Error> property(const std::string& key, const RawRuleTable& r) const {
    std::optional<Conversion> conversion;
    if (r.convert) {
      conversion = conversion_from_name(*r.convert);
      if (!conversion) return std::unexpected(fail(key, fmt::format("unknown conversion {}", *r.convert)));
    }
    const auto conflict = [&] { return std::unexpected(fail(key, "conflicting rule keys")); };
    if (r.to) {
      if (r.drop || r.move || r.transform || r.params) return conflict();
      if (is_list(r)) return std::unexpected(fail(key, "a list target is only valid for enums"));
      auto rule = property_rule(PropertyRule::Kind::rename);
      rule.conversion = conversion.value_or(Conversion::compatible);
      rule.to = std::get<std::string>(*r.to);
      return rule;
    }
    if (r.drop) {
      if (r.move || r.transform || r.convert || r.params) return conflict();
      return property_rule(PropertyRule::Kind::drop);
    }
    if (r.move) {
      if (r.transform || r.convert || r.params) return conflict();
      const auto dot = r.move->find('.');
      if (dot == std::string::npos) return std::unexpected(fail(key, "move target is object.property"));
      auto rule = property_rule(PropertyRule::Kind::move);
      rule.schema = r.move->substr(0, dot);
      rule.to = r.move->substr(dot + 1);
      return rule;
    }
    if (r.transform) {
      if (r.convert) return conflict();
      auto t = transform(key, *r.transform);
      if (!t) return std::unexpected(t.error());
      auto rule = property_rule(PropertyRule::Kind::transform);
      rule.transform = *t;
      if (r.params) rule.variables = r.params->variables;
      return rule;
    }
    if (r.params) return conflict();
    if (conversion) {
      auto rule = property_rule(PropertyRule::Kind::convert);
      rule.conversion = *conversion;
      return rule;
    }
    return std::unexpected(fail(key, "empty rule"));
  }

  std::expected<EnumValueRule, Error> enum_value(const std::string& key, const RawRuleTable& r) const {
    if (auto e = check_allowed(r, key, {"to", "drop"})) return std::unexpected(*e);
    const bool empty_list = is_list(r) && std::get<std::vector<std::string>>(*r.to).empty();
    if (r.to.has_value() == r.drop || empty_list) return std::unexpected(fail(key, "expected to or drop"));
    if (r.drop) return EnumValueRule{};
    if (const auto* s = std::get_if<std::string>(&*r.to)) return EnumValueRule{std::vector<std::string>{*s}};
    return EnumValueRule{std::get<std::vector<std::string>>(*r.to)};
  }

 private:
  std::string file_;
};

// Compiles each entry of a nested rule table with `one` (outer key, then
// inner key, in byte order), keyed "outer.inner" in errors.
template <class V, class F>
std::expected<NameMap<NameMap<V>>, Error> compile_nested(const std::map<std::string, RawRuleMap>& raw, F one) {
  NameMap<NameMap<V>> out;
  for (const auto& [outer, rules] : raw) {
    auto& inner_out = out[outer];
    for (const auto& [inner, rule] : rules) {
      auto compiled = one(outer + "." + inner, as_table(rule));
      if (!compiled) return std::unexpected(compiled.error());
      inner_out.emplace(inner, std::move(*compiled));
    }
  }
  return out;
}

}  // namespace

std::string_view transform_name(Transform t) { return kTransforms[static_cast<std::size_t>(t)]; }
std::optional<Transform> transform_from_name(std::string_view name) { return find_name<Transform>(kTransforms, name); }
std::string_view conversion_name(Conversion c) { return kConversions[static_cast<std::size_t>(c)]; }
std::optional<Conversion> conversion_from_name(std::string_view name) {
  return find_name<Conversion>(kConversions, name);
}

std::optional<DefaultPolicy> default_policy_from_name(std::string_view name) {
  if (name == "pin") return DefaultPolicy::pin;
  if (name == "inherit") return DefaultPolicy::inherit;
  return std::nullopt;
}

std::expected<RuleSet, Error> compile_rule_file(std::string_view file, std::string_view text) {
  auto root = platform::toml::parse(text);
  if (!root) return std::unexpected(Error::toml(std::string(file), root.error()));
  auto raw = read_raw_rules(*root);
  if (!raw) return std::unexpected(Error::toml(std::string(file), raw.error().to_parse_error()));

  const Compiler c(file);
  if (raw->version != 1) return std::unexpected(c.fail("version", fmt::format("unsupported {}", raw->version)));

  RuleSet out;
  for (const auto& [key, rule] : raw->objects) {
    auto compiled = c.object(key, as_table(rule));
    if (!compiled) return std::unexpected(compiled.error());
    out.objects.emplace(key, std::move(*compiled));
  }
  auto variants = compile_nested<VariantRule>(raw->variants, [&](const std::string& k, const RawRuleTable& r) {
    return c.variant(k, r);
  });
  if (!variants) return std::unexpected(variants.error());
  out.variants = std::move(*variants);
  auto properties = compile_nested<PropertyRule>(raw->properties, [&](const std::string& k, const RawRuleTable& r) {
    return c.property(k, r);
  });
  if (!properties) return std::unexpected(properties.error());
  out.properties = std::move(*properties);
  auto enums = compile_nested<EnumValueRule>(raw->enums, [&](const std::string& k, const RawRuleTable& r) {
    return c.enum_value(k, r);
  });
  if (!enums) return std::unexpected(enums.error());
  out.enums = std::move(*enums);

  for (const auto& [name, sep] : raw->enum_separators) out.enum_separators.emplace(name, std::pair(sep.from, sep.to));

  for (const auto& [schema, entries] : raw->defaults) {
    auto& defaults = out.defaults[schema];
    for (const auto& [property, policy_name] : entries) {
      const auto policy = default_policy_from_name(policy_name);
      if (!policy) return std::unexpected(c.fail(fmt::format("defaults.{}.{}", schema, property), "pin or inherit"));
      if (property == "*") {
        defaults.all = *policy;
      } else {
        defaults.properties.emplace(property, *policy);
      }
    }
  }

  for (const auto& [name, function] : raw->expression_functions) {
    ExpressionFunction f;
    if (const auto* to = std::get_if<std::string>(&function)) {
      f.to = *to;
    } else {
      const auto& table = std::get<RawFunctionTable>(function);
      f.to = table.to;
      f.append_args = table.append_args;
      if (table.prompt) {
        f.prompt = prompt_id_from_name(*table.prompt);
        if (!f.prompt) return std::unexpected(c.fail("expression_functions." + name, "unknown prompt"));
      }
    }
    out.expression_functions.emplace(name, std::move(f));
  }

  out.permission_grants.assign(raw->permission_grants.begin(), raw->permission_grants.end());
  out.sign_in_grants = raw->sign_in_grants.permissions;
  if (raw->default_roles.min_coverage > 100) {
    return std::unexpected(c.fail("default_roles.min_coverage", "must be a percentage"));
  }
  out.default_roles = {raw->default_roles.added_in_v016, raw->default_roles.min_coverage};

  out.spam_tags.renamed.insert(raw->spam_tags.renamed.begin(), raw->spam_tags.renamed.end());
  out.spam_tags.removed_prefixes = raw->spam_tags.removed_prefixes;
  out.spam_tags.added.assign(raw->spam_tags.added.begin(), raw->spam_tags.added.end());
  return out;
}

}  // namespace mapping
