#include "mapping/normalise.h"

#include <fmt/format.h>

#include "mapping/target_check.h"
#include "mapping/value_conversion.h"

namespace mapping {
namespace {

using platform::json::Json;

void note(NormaliseContext& context, std::string_view from, std::string_view to) {
  if (context.issues) {
    push_issue(*context.issues, context.object, "",
               issue::Note{std::string(kNormaliseNote), fmt::format("{} -> {}", from, to)});
  }
}

std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
  if (from.empty()) return std::string(text);
  std::string out;
  std::size_t start = 0;
  while (true) {
    const auto at = text.find(from, start);
    if (at == std::string_view::npos) break;
    out.append(text.substr(start, at - start));
    out.append(to);
    start = at + from.size();
  }
  out.append(text.substr(start));
  return out;
}

void rename_enum_keys(NormaliseContext& context, std::string_view name, Json& object) {
  std::vector<std::pair<std::string, std::string>> renames;
  for (const auto& [key, _] : object.items()) {
    if (auto replacement = normalize_enum_value(context, name, key)) renames.emplace_back(key, std::move(*replacement));
  }
  for (auto& [from, to] : renames) {
    Json value = std::move(object[from]);
    object.erase(from);
    object[to] = std::move(value);
  }
}

void normalize_value(NormaliseContext& context, const ValueType& type, Json& value) {
  switch (type.kind) {
    case ValueType::Kind::enumeration:
      if (value.is_string()) {
        if (auto replacement = normalize_enum_value(context, type.name, value.get<std::string>())) value = *replacement;
      }
      break;
    case ValueType::Kind::object: normalize_object(context, type.name, value); break;
    case ValueType::Kind::object_list:
      if (value.is_object()) {
        for (auto& [_, entry] : value.items()) normalize_object(context, type.name, entry);
      }
      break;
    case ValueType::Kind::set:
      if (value.is_object() && !type.inner.empty() && type.inner[0].kind == ValueType::Kind::enumeration) {
        rename_enum_keys(context, type.inner[0].name, value);
      }
      break;
    case ValueType::Kind::map:
      if (!value.is_object() || type.inner.size() != 2) break;
      if (type.inner[0].kind == ValueType::Kind::enumeration) rename_enum_keys(context, type.inner[0].name, value);
      for (auto& [_, entry] : value.items()) normalize_value(context, type.inner[1], entry);
      break;
    default: break;
  }
}

}  // namespace

std::optional<std::string> normalize_enum_value(NormaliseContext& context, std::string_view name,
                                                std::string_view text) {
  if (context.source->enum_has_value(name, text)) return std::nullopt;
  const auto& rules = *context.rules;
  if (const auto table = rules.enums.find(std::string(name)); table != rules.enums.end()) {
    if (const auto rule = table->second.find(std::string(text)); rule != table->second.end()) {
      if (!rule->second.to || rule->second.to->empty()) return std::nullopt;
      const std::string replacement = rule->second.to->front();
      note(context, text, replacement);
      return replacement;
    }
  }
  const auto separator = rules.enum_separators.find(std::string(name));
  if (separator == rules.enum_separators.end()) return std::nullopt;
  // Single characters and substrings replace alike: every occurrence.
  const std::string candidate = replace_all(text, separator->second.first, separator->second.second);
  if (!context.source->enum_has_value(name, candidate)) return std::nullopt;
  note(context, text, candidate);
  return candidate;
}

void normalize_object(NormaliseContext& context, std::string_view schema, Json& value) {
  const auto* def = context.source->schema(schema);
  if (!def || !value.is_object()) return;
  std::string fields_name;
  if (def->is_single()) {
    fields_name = *def->single;
  } else {
    if (value.empty()) return;
    const auto type = value.find("@type");
    if (type == value.end() || !type->is_string()) return;
    const std::string variant_name = type->get<std::string>();
    const auto* variant = find_variant(*def, variant_name);
    if (!variant) {
      const auto rules = context.rules->variants.find(std::string(schema));
      if (rules == context.rules->variants.end()) return;
      const auto rule = rules->second.find(variant_name);
      if (rule == rules->second.end() || rule->second.kind != VariantRule::Kind::rename) return;
      variant = find_variant(*def, rule->second.to);
      if (!variant) return;
      *type = rule->second.to;
      note(context, variant_name, rule->second.to);
    }
    if (!variant->schema_name) return;
    fields_name = *variant->schema_name;
  }
  const auto* fields = context.source->fields(fields_name);
  if (!fields) return;
  const auto rules = context.rules->properties.find(fields_name);
  for (auto& [name, member] : value.items()) {
    const auto property = fields->properties.find(name);
    if (property == fields->properties.end()) continue;
    if (rules != context.rules->properties.end() && !member.is_object()) {
      const auto rule = rules->second.find(name);
      if (rule != rules->second.end() && rule->second.kind == PropertyRule::Kind::convert &&
          apply_conversion(rule->second.conversion, member) == ConversionResult::converted) {
        note(context, name, "object form");
      }
    }
    normalize_value(context, property->second.type, member);
  }
}

}  // namespace mapping
