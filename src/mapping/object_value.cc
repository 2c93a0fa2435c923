#include "mapping/object_value.h"

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "mapping/expression.h"
#include "mapping/loaded_engine.h"
#include "mapping/object_transforms.h"
#include "mapping/property_steps.h"
#include "mapping/target_check.h"
#include "mapping/transforms.h"
#include "mapping/value_conversion.h"
#include "mapping/value_walk.h"

namespace mapping {
namespace {

using platform::json::Json;

struct ReportTable {
  std::string_view schema;
  std::vector<std::string_view> keys;
  std::vector<std::string_view> sets;
};

const std::vector<ReportTable>& report_tables() {
  static const std::vector<ReportTable> tables = {
      {"x:TlsReport", {"reportId"}, {}},
      {"x:TlsReportPolicy", {"policyDomain"}, {"mxHosts", "policyStrings"}},
      {"x:TlsFailureDetails", {}, {}},
      {"x:DmarcReport", {"orgName", "email", "reportId", "policyDomain"}, {"errors"}},
      {"x:DmarcReportRecord", {"headerFrom"}, {}},
      {"x:DmarcExtension", {"definition", "name"}, {}},
      {"x:DmarcSpfResult", {"domain"}, {}},
      {"x:DmarcDkimResult", {"domain", "selector"}, {}},
      {"x:DmarcPolicyOverrideReason", {}, {}},
      {"x:ArfFeedbackReport", {}, {"authenticationResults", "reportedDomains", "reportedUris"}},
  };
  return tables;
}

bool contains(const std::vector<std::string_view>& list, std::string_view name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

template <class M>
const typename M::mapped_type* lookup(const M& map, std::string_view key) {
  const auto it = map.find(std::string(key));
  return it == map.end() ? nullptr : &it->second;
}

// Stage 1: the changed-defaults policy.
void apply_changed_defaults(ConversionState& state, std::string_view schema, const FieldSet& fields, Json& map) {
  const auto& context = *state.context;
  const auto* policies = lookup(context.rules->defaults, schema);
  if (!policies || fields.defaults.empty()) return;
  const auto* rules = lookup(context.rules->properties, schema);
  for (const auto& [property, old_default] : fields.defaults) {
    std::optional<DefaultPolicy> policy;
    if (const auto* p = lookup(policies->properties, property)) {
      policy = *p;
    } else {
      policy = policies->all;
    }
    if (!policy) continue;
    const auto definition = fields.properties.find(property);
    if (definition == fields.properties.end()) continue;
    std::string target_schema(schema);
    std::string target_property = property;
    if (const auto* rule = rules ? lookup(*rules, property) : nullptr) {
      if (rule->kind == PropertyRule::Kind::drop) continue;
      if (rule->kind == PropertyRule::Kind::move) {
        target_schema = rule->schema;
        target_property = rule->to;
      } else if (rule->kind == PropertyRule::Kind::rename) {
        target_property = rule->to;
      }
    }
    const bool expression = definition->second.type.kind == ValueType::Kind::object &&
                            definition->second.type.name == "x:Expression";
    if (context.reference_schema) {
      const auto* target_defaults = context.reference_schema->defaults(target_schema);
      if (target_defaults) {
        const auto it = target_defaults->find(target_property);
        if (it != target_defaults->end() && default_equal(old_default, it->second, expression)) continue;
      }
    }
    const auto held = map.find(property);
    if (held != map.end() && !default_equal(*held, old_default, expression)) continue;
    if (!state.changed_defaults) {
      state.changed_defaults = context.reverse ? FieldAnswers{} : ask(state, PromptId::changed_defaults, false);
    }
    const auto& answers = *state.changed_defaults;
    std::optional<DefaultPolicy> effective;
    if (const auto overrides = answers.find("overrides");
        overrides != answers.end() && overrides->second.is_object()) {
      const auto* entry = platform::json::find(overrides->second, fmt::format("{}.{}", schema, property));
      if (entry && entry->is_string()) effective = default_policy_from_name(entry->get<std::string>());
    }
    if (!effective) effective = default_policy_from_name(answer_text(answers, "policy", ""));
    if (!effective) effective = policy;
    const Json shown = normalize_default_value(definition->second.type, old_default);
    state.path.push(property);
    if (*effective == DefaultPolicy::inherit) {
      if (held != map.end()) {
        map.erase(held);
        push_issue(*state.issues, state.object, state.path.text(), issue::DefaultReplaced{shown});
      }
    } else {
      if (held == map.end()) map[property] = shown;
      push_issue(*state.issues, state.object, state.path.text(), issue::DefaultPinned{shown});
    }
    state.path.pop();
  }
}

bool object_level(Transform t) {
  switch (t) {
    case Transform::azure_auth:
    case Transform::s3_session_token:
    case Transform::oidc_directory:
    case Transform::oidc_token_lifetimes:
    case Transform::oauth_registration:
    case Transform::client_ip_source:
    case Transform::permissions:
    case Transform::dmarc_envelope_from:
    case Transform::acme_description:
    case Transform::encryption_at_rest:
    case Transform::public_key_encryption:
    case Transform::oauth_client_scopes: return true;
    default: return false;
  }
}

bool runs_without_property(Transform t) {
  switch (t) {
    case Transform::azure_auth:
    case Transform::oidc_directory:
    case Transform::oauth_registration:
    case Transform::dmarc_envelope_from:
    case Transform::acme_description:
    case Transform::oauth_client_scopes: return true;
    default: return false;
  }
}

// Stage 2: each object-level transform once, in number order.
void apply_object_transforms(ConversionState& state, std::string_view schema, Json& map, Json& output) {
  const auto* rules = lookup(state.context->rules->properties, schema);
  if (!rules) return;
  std::set<Transform> due;
  for (const auto& [property, rule] : *rules) {
    if (rule.kind != PropertyRule::Kind::transform || !object_level(rule.transform)) continue;
    if (runs_without_property(rule.transform) || map.contains(property)) due.insert(rule.transform);
  }
  for (const auto t : due) apply_named_transform(t, state, map, output);
}

// Stage 3: empty texts of received reports; true drops the object.
bool sanitise_report(ConversionState& state, std::string_view schema, Json& map) {
  const auto table = std::find_if(report_tables().begin(), report_tables().end(),
                                  [&](const ReportTable& t) { return t.schema == schema; });
  if (table == report_tables().end()) return false;
  std::vector<std::string> empty_texts;
  std::vector<std::string> sets;
  for (const auto& [name, value] : map.items()) {
    if (value.is_string() && value.get_ref<const std::string&>().empty()) {
      if (contains(table->keys, name)) {
        report_drop(state, name, DropReason::Kind::invalid_value, value, nullptr);
        return true;
      }
      empty_texts.push_back(name);
    } else if (contains(table->sets, name) && value.is_object() && value.contains("")) {
      sets.push_back(name);
    }
  }
  for (const auto& name : empty_texts) {
    report_drop(state, name, DropReason::Kind::invalid_value, Json(""), nullptr);
    map[name] = nullptr;
  }
  for (const auto& name : sets) {
    report_drop(state, name, DropReason::Kind::invalid_value, Json(""), nullptr);
    map[name].erase("");
  }
  return false;
}

bool forward_property_step(Transform t) {
  return t == Transform::expression_removed_vars || t == Transform::dezev_bundle ||
         t == Transform::email_encrypt_on_append || t == Transform::email_compression;
}

}  // namespace

bool default_equal(const Json& a, const Json& b, bool expression) {
  if (a.is_number() && b.is_number()) {
    if (a.is_number_float() || b.is_number_float()) return a.get<double>() == b.get<double>();
    if (a.is_number_unsigned() && b.is_number_unsigned()) return a.get<uint64_t>() == b.get<uint64_t>();
    if (a.is_number_unsigned() || b.is_number_unsigned()) {
      const Json& u = a.is_number_unsigned() ? a : b;
      const Json& s = a.is_number_unsigned() ? b : a;
      return s.get<int64_t>() >= 0 && static_cast<uint64_t>(s.get<int64_t>()) == u.get<uint64_t>();
    }
    return a.get<int64_t>() == b.get<int64_t>();
  }
  if (expression) {
    const auto x = read_expression(a);
    const auto y = read_expression(b);
    if (x && y) return expressions_equal(*x, *y);
  }
  return a == b;
}

bool convert_object_value(ConversionState& state, std::string_view schema, Json& value) {
  const auto* def = state.context->source_schema->schema(schema);
  if (!def || !value.is_object()) return false;
  if (def->is_single()) return convert_object_properties(state, *def->single, value);
  const auto type = value.find("@type");
  if (type == value.end() || !type->is_string()) return false;
  const std::string variant_name = type->get<std::string>();
  const auto* rules = lookup(state.context->rules->variants, schema);
  if (const auto* rule = rules ? lookup(*rules, variant_name) : nullptr) {
    switch (rule->kind) {
      case VariantRule::Kind::rename: *type = rule->to; break;
      case VariantRule::Kind::drop:
        report_drop(state, "@type", DropReason::Kind::no_equivalent, Json(variant_name), nullptr);
        return true;
      case VariantRule::Kind::transform: {
        auto result = transform_object(rule->transform, state, std::move(value));
        if (!result) return true;
        value = std::move(*result);
        return false;
      }
      case VariantRule::Kind::payload_compatible: break;
    }
  }
  const auto* variant = find_variant(*def, variant_name);
  if (!variant) {
    push_issue(*state.issues, state.object, state.path.text().empty() ? "@type" : state.path.text() + "/@type",
               issue::UnknownKept{});
    return false;
  }
  if (!variant->schema_name) return false;
  return convert_object_properties(state, *variant->schema_name, value);
}

bool convert_object_properties(ConversionState& state, std::string_view schema, Json& map) {
  const auto& context = *state.context;
  const auto* fields = context.source_schema->fields(schema);
  if (!fields || !map.is_object()) return false;
  apply_changed_defaults(state, schema, *fields, map);
  Json output = Json::object();
  apply_object_transforms(state, schema, map, output);
  if (sanitise_report(state, schema, map)) return true;

  const auto* rules = lookup(context.rules->properties, schema);
  Json source = std::exchange(map, Json::object());
  for (auto& [name, member] : source.items()) {
    if (name == "@type") {
      output[name] = std::move(member);
      continue;
    }
    const auto definition = fields->properties.find(name);
    const PropertyRule* rule = rules ? lookup(*rules, name) : nullptr;
    if (definition == fields->properties.end()) {
      if (!rule) {
        push_issue(*state.issues, state.object, state.path.text().empty() ? name : state.path.text() + "/" + name,
                   issue::UnknownKept{});
      }
      output[name] = std::move(member);
      continue;
    }
    const PropertyDef& property = definition->second;
    state.path.push(name);
    bool drop = false;
    bool written = false;  // put into the output by the step itself, or left out
    std::string out_name = name;
    Json value = std::move(member);
    const auto convert = [&](Conversion conversion) {
      if (apply_conversion(conversion, value) == ConversionResult::failed) {
        report_drop(state, std::nullopt, DropReason::Kind::invalid_value, value, &property);
        drop = true;
      } else {
        drop = walk_value(state, property.type, value) == Verdict::drop;
      }
    };
    if (!rule) {
      drop = walk_value(state, property.type, value) == Verdict::drop;
    } else {
      switch (rule->kind) {
        case PropertyRule::Kind::convert: convert(rule->conversion); break;
        case PropertyRule::Kind::rename:
          convert(rule->conversion);
          out_name = rule->to;
          break;
        case PropertyRule::Kind::drop:
          report_drop(state, std::nullopt, DropReason::Kind::no_equivalent, copy_for_report(property.type, value),
                      &property);
          written = true;
          break;
        case PropertyRule::Kind::move:
          if (walk_value(state, property.type, value) == Verdict::keep) {
            state.moves.push_back(PendingMove{state.object, rule->schema, rule->to, std::move(value)});
          }
          written = true;
          break;
        case PropertyRule::Kind::transform: {
          const Transform t = rule->transform;
          if (t == Transform::search_fields_filter || (!context.reverse && forward_property_step(t))) {
            state.variables = &rule->variables;
            drop = run_property_step(t, state, name, property.type, std::move(value), output) == Verdict::drop;
            state.variables = nullptr;
            written = true;
          } else if (context.reverse && forward_property_step(t)) {
            drop = walk_value(state, property.type, value) == Verdict::drop;
          }
          break;
        }
      }
    }
    if (state.expression_dropped) {
      state.expression_dropped = false;
      note_transform(state, "counter_read", std::nullopt, "expression dropped as answered; the v1 default applies");
      output.erase(out_name);
    } else if (drop) {
      if (!property.nullable) {
        state.path.pop();
        return true;
      }
      output[out_name] = nullptr;
    } else if (!written) {
      output[out_name] = std::move(value);
    }
    state.path.pop();
  }
  map = std::move(output);
  return false;
}

}  // namespace mapping
