#include "mapping/loaded_engine.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "platform/try.h"

namespace mapping {
namespace {

std::string_view text_of(std::span<const uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

Error rule_error(std::string key, std::string detail) {
  return Error::rule(std::string(kRuleFile), std::move(key), std::move(detail));
}

// Map entries in byte order of their keys, so that the first faulty entry
// reported does not depend on hashing.
template <class M>
std::vector<const typename M::value_type*> sorted(const M& map) {
  std::vector<const typename M::value_type*> out;
  out.reserve(map.size());
  for (const auto& entry : map) out.push_back(&entry);
  std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->first < b->first; });
  return out;
}

constexpr std::string_view kPermission = "Permission";

std::expected<void, Error> check_permission(const CompiledSchema& schema, const std::string& value) {
  if (schema.enum_has_value(kPermission, value)) return {};
  return std::unexpected(rule_error(value, "not a permission of its version"));
}

Conversion inverse(Conversion c) {
  switch (c) {
    case Conversion::string_to_unsigned: return Conversion::unsigned_to_string;
    case Conversion::unsigned_to_string: return Conversion::string_to_unsigned;
    case Conversion::scalar_to_set: return Conversion::set_to_scalar;
    case Conversion::set_to_scalar: return Conversion::scalar_to_set;
    case Conversion::compatible:
    case Conversion::string_to_public_optional: return Conversion::compatible;
  }
  return Conversion::compatible;
}

// The version 1 properties a two-way property transform writes, which carry
// its reverse rules.
std::vector<std::string_view> written_properties(Transform t) {
  switch (t) {
    case Transform::azure_auth: return {"auth"};
    case Transform::oidc_directory: return {"acceptedAudiences"};
    case Transform::client_ip_source: return {"clientIpSource", "forwardedHops"};
    case Transform::acme_description: return {"description"};
    case Transform::search_fields_filter: return {"indexEmailFields", "indexCalendarFields", "indexContactFields"};
    case Transform::encryption_at_rest: return {"encryptionAtRest"};
    case Transform::public_key_encryption: return {"authenticatedEncryption", "strictKeyWrapEncoding"};
    default: return {};
  }
}

void reverse_objects(const RuleSet& forward, RuleSet& out) {
  for (const auto& [old_name, rule] : forward.objects) {
    const auto* t = std::get_if<Transform>(&rule.action);
    if (t && is_two_way(*t)) {
      ObjectRule back{rule.to ? std::optional<std::string>(old_name) : std::nullopt, *t};
      out.objects.emplace(rule.to ? *rule.to : old_name, std::move(back));
    } else if (rule.to && !std::holds_alternative<ObjectRule::Drop>(rule.action)) {
      out.objects.emplace(*rule.to, ObjectRule{old_name, ObjectRule::Keep{}});
    }
  }
}

void reverse_variants(const RuleSet& forward, RuleSet& out) {
  for (const auto& [schema, rules] : forward.variants) {
    for (const auto& [name, rule] : rules) {
      if (rule.kind == VariantRule::Kind::rename) {
        VariantRule back;
        back.kind = VariantRule::Kind::rename;
        back.to = name;
        out.variants[schema].emplace(rule.to, std::move(back));
      } else if (rule.kind == VariantRule::Kind::transform && is_two_way(rule.transform)) {
        out.variants[schema].emplace(name, rule);
      }
    }
  }
}

void reverse_properties(const RuleSet& forward, RuleSet& out) {
  for (const auto& [schema, rules] : forward.properties) {
    for (const auto& [name, rule] : rules) {
      PropertyRule back;
      switch (rule.kind) {
        case PropertyRule::Kind::convert:
          back.kind = PropertyRule::Kind::convert;
          back.conversion = inverse(rule.conversion);
          out.properties[schema].emplace(name, std::move(back));
          break;
        case PropertyRule::Kind::rename:
          back.kind = PropertyRule::Kind::rename;
          back.conversion = inverse(rule.conversion);
          back.to = name;
          out.properties[schema].emplace(rule.to, std::move(back));
          break;
        case PropertyRule::Kind::move:
          back.kind = PropertyRule::Kind::move;
          back.schema = schema;
          back.to = name;
          out.properties[rule.schema].emplace(rule.to, std::move(back));
          break;
        case PropertyRule::Kind::transform:
          if (!is_two_way(rule.transform)) break;
          for (const auto written : written_properties(rule.transform)) {
            PropertyRule each;
            each.kind = PropertyRule::Kind::transform;
            each.transform = rule.transform;
            each.variables = rule.variables;
            out.properties[schema].emplace(std::string(written), std::move(each));
          }
          break;
        case PropertyRule::Kind::drop: break;
      }
    }
  }
}

void reverse_enums(const RuleSet& forward, const CompiledSchema& source, RuleSet& out) {
  for (const auto& [name, rules] : forward.enums) {
    std::vector<std::pair<std::string, std::string>> pairs;  // (new, old)
    for (const auto& [old_value, rule] : rules) {
      if (!rule.to) continue;
      for (const auto& value : *rule.to) {
        if (!source.enum_has_value(name, value)) pairs.emplace_back(value, old_value);
      }
    }
    if (pairs.empty()) continue;
    std::sort(pairs.begin(), pairs.end());
    auto& table = out.enums[name];
    for (auto& [new_value, old_value] : pairs) {
      table.emplace(std::move(new_value), EnumValueRule{std::vector<std::string>{std::move(old_value)}});
    }
  }
}

void reverse_functions(const RuleSet& forward, RuleSet& out) {
  for (const auto& [name, function] : forward.expression_functions) {
    if (!function.append_args.empty()) continue;
    out.expression_functions.emplace(function.to, ExpressionFunction{name, {}, std::nullopt});
  }
}

void reverse_defaults(const RuleSet& forward, RuleSet& out) {
  for (const auto& [schema, defaults] : forward.defaults) {
    SchemaDefaults back;
    back.all = defaults.all;
    const auto rules = forward.properties.find(schema);
    for (const auto& [property, policy] : defaults.properties) {
      std::string key = property;
      if (rules != forward.properties.end()) {
        const auto rule = rules->second.find(property);
        if (rule != rules->second.end() && rule->second.kind == PropertyRule::Kind::rename) key = rule->second.to;
      }
      back.properties.emplace(std::move(key), policy);
    }
    out.defaults.emplace(schema, std::move(back));
  }
}

}  // namespace

bool is_two_way(Transform t) {
  switch (t) {
    case Transform::ai_model_union:
    case Transform::spam_llm_to_ai:
    case Transform::azure_auth:
    case Transform::oidc_directory:
    case Transform::client_ip_source:
    case Transform::acme_description:
    case Transform::search_fields_filter:
    case Transform::encryption_at_rest:
    case Transform::public_key_encryption: return true;
    default: return false;
  }
}

std::expected<void, Error> check_rules_against_schemas(const RuleSet& rules, const CompiledSchema& source,
                                                       const CompiledSchema& target) {
  for (const auto* entry : sorted(rules.objects)) {
    const auto& [name, rule] = *entry;
    if (!source.object(name)) return std::unexpected(rule_error(name, "not a source object"));
    if (rule.to && !target.object(*rule.to)) {
      return std::unexpected(rule_error(name, fmt::format("{} is not a target object", *rule.to)));
    }
  }
  for (const auto* entry : sorted(rules.properties)) {
    const auto& [schema, properties] = *entry;
    if (!source.fields(schema)) return std::unexpected(rule_error(schema, "not a source schema"));
    for (const auto* p : sorted(properties)) {
      const auto& [name, rule] = *p;
      std::string_view target_schema;
      if (rule.kind == PropertyRule::Kind::rename) {
        target_schema = schema;
      } else if (rule.kind == PropertyRule::Kind::move) {
        target_schema = rule.schema;
      } else {
        continue;
      }
      if (!target.property(target_schema, rule.to)) {
        return std::unexpected(rule_error(fmt::format("{}.{}", schema, name),
                                          fmt::format("{}.{} is not a target property", target_schema, rule.to)));
      }
    }
  }
  for (const auto& [granted, sources] : rules.permission_grants) {
    TW_CHECK(check_permission(target, granted));
    for (const auto& old : sources) {
      TW_CHECK(check_permission(source, old));
    }
  }
  for (const auto& permission : rules.sign_in_grants) {
    TW_CHECK(check_permission(target, permission));
  }
  for (const auto& permission : rules.default_roles.added_in_v016) {
    TW_CHECK(check_permission(source, permission));
  }
  for (const auto* entry : sorted(rules.enums)) {
    const auto& [name, values] = *entry;
    for (const auto* v : sorted(values)) {
      const auto& [old_value, rule] = *v;
      if (!rule.to) continue;
      for (const auto& value : *rule.to) {
        if (!target.enum_has_value(name, value)) {
          return std::unexpected(
              rule_error(fmt::format("{}.{}", name, old_value), fmt::format("{} is not a target value", value)));
        }
      }
    }
  }
  return {};
}

RuleSet derive_reverse_rules(const RuleSet& forward, const CompiledSchema& source) {
  RuleSet out;
  reverse_objects(forward, out);
  reverse_variants(forward, out);
  reverse_properties(forward, out);
  reverse_enums(forward, source, out);
  reverse_functions(forward, out);
  reverse_defaults(forward, out);
  return out;
}

std::vector<std::string> collect_pinned_singletons(const CompiledSchema& source, const RuleSet& forward) {
  std::vector<std::string> out;
  for (const auto& [name, object] : source.objects()) {
    if (object.kind != ObjectKind::singleton) continue;
    const auto* schema = source.schema(name);
    if (!schema || !schema->is_single()) continue;
    const auto defaults = forward.defaults.find(*schema->single);
    if (defaults == forward.defaults.end()) continue;
    const auto& policies = defaults->second;
    const bool pinned = policies.all == DefaultPolicy::pin ||
                        std::any_of(policies.properties.begin(), policies.properties.end(),
                                    [](const auto& p) { return p.second == DefaultPolicy::pin; });
    if (pinned) out.push_back(name);
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::string LoadedEngine::map_object_name(bool reverse, std::string_view name) const {
  std::string prefixed = name.starts_with("x:") ? std::string(name) : fmt::format("x:{}", name);
  const auto* rule = object_rule(reverse ? reverse_rules_ : forward_rules_, prefixed);
  if (rule && rule->to) return *rule->to;
  return prefixed;
}

const ObjectRule* LoadedEngine::object_rule(const RuleSet& rules, std::string_view name) {
  const auto it = rules.objects.find(std::string(name));
  return it == rules.objects.end() ? nullptr : &it->second;
}

std::expected<std::shared_ptr<LoadedEngine>, Error> load_engine(
    std::span<const uint8_t> schema_v016, std::span<const uint8_t> schema_v1, std::span<const uint8_t> schema_v1_oss,
    std::span<const uint8_t> rule_text, std::span<const uint8_t> normalisation_text,
    std::span<const uint8_t> catalogue_text) {
  std::shared_ptr<LoadedEngine> engine(new LoadedEngine());
  TW_TRY(auto source, parse_compiled_schema(kSchemaV016File, schema_v016));
  engine->source_schema_ = std::move(source);
  TW_TRY(auto target, parse_compiled_schema(kSchemaV1File, schema_v1));
  engine->target_schema_ = std::move(target);
  TW_TRY(auto target_oss, parse_compiled_schema(kSchemaV1OssFile, schema_v1_oss));
  engine->target_schema_oss_ = std::move(target_oss);
  TW_TRY(auto forward, compile_rule_file(kRuleFile, text_of(rule_text)));
  engine->forward_rules_ = std::move(forward);
  TW_CHECK(check_rules_against_schemas(engine->forward_rules_, engine->source_schema_, engine->target_schema_));
  TW_TRY(auto normalize, compile_rule_file(kNormalisationFile, text_of(normalisation_text)));
  engine->normalize_rules_ = std::move(normalize);
  engine->reverse_rules_ = derive_reverse_rules(engine->forward_rules_, engine->source_schema_);
  TW_TRY(auto catalogue, load_catalogue(text_of(catalogue_text)));
  engine->catalogue_ = std::move(catalogue);
  engine->pinned_singletons_ = collect_pinned_singletons(engine->source_schema_, engine->forward_rules_);
  return engine;
}

}  // namespace mapping
