#include "mapping/target_check.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "mapping/loaded_engine.h"
#include "mapping/secret.h"
#include "platform/text/decimal.h"

namespace mapping {
namespace {

using platform::json::Json;

bool is_secret_type(const ValueType& type) {
  return (type.kind == ValueType::Kind::object && type.name.starts_with("x:Secret")) ||
         (type.kind == ValueType::Kind::string && type.secret);
}

// The reason of a value the target lacks: enterprise only when the full
// version 1 schema has it (forward only), else not part of the target.
DropReason missing_reason(CheckState& state, bool in_reference) {
  if (!state.context->reverse && in_reference) {
    state.enterprise_only = true;
    return DropReason::Kind::enterprise_only;
  }
  return DropReason::Kind::not_in_target_schema;
}

bool reference_has_variant(const ConvertContext& context, std::string_view name, std::string_view variant) {
  if (!context.reference_schema) return false;
  const auto* def = context.reference_schema->schema(name);
  return def && !def->is_single() && find_variant(*def, variant);
}

bool reference_has_enum_value(const ConvertContext& context, std::string_view name, std::string_view value) {
  return context.reference_schema && context.reference_schema->enum_has_value(name, value);
}

const PropertyDef* find_property(const FieldSet* fields, const std::string& name) {
  if (!fields) return nullptr;
  const auto it = fields->properties.find(name);
  return it == fields->properties.end() ? nullptr : &it->second;
}

Json clamp_to_format(double v, NumberFormat format, const Json& old) {
  switch (format) {
    case NumberFormat::integer:
      if (std::isnan(v)) return Json(int64_t{0});
      if (v >= 9223372036854775807.0) return Json(std::numeric_limits<int64_t>::max());
      if (v <= -9223372036854775808.0) return Json(std::numeric_limits<int64_t>::min());
      return Json(static_cast<int64_t>(v));
    case NumberFormat::floating: return std::isfinite(v) ? Json(v) : old;
    case NumberFormat::unsigned_integer:
    case NumberFormat::duration:
    case NumberFormat::size:
      if (std::isnan(v) || v <= 0) return Json(uint64_t{0});
      if (v >= 18446744073709551615.0) return Json(std::numeric_limits<uint64_t>::max());
      return Json(static_cast<uint64_t>(v));
  }
  return old;
}

void check_number(CheckState& state, const ValueType& type, Json& value) {
  const double v = value.get<double>();
  std::optional<double> lower = type.min;
  if (type.format == NumberFormat::unsigned_integer || type.format == NumberFormat::duration ||
      type.format == NumberFormat::size) {
    lower = std::max(type.min.value_or(0.0), 0.0);
  }
  double bound;
  if (lower && v < *lower) {
    bound = *lower;
  } else if (type.max && v > *type.max) {
    bound = *type.max;
  } else {
    return;
  }
  if (type.format == NumberFormat::floating && !std::isfinite(bound)) return;
  Json clamped = clamp_to_format(bound, type.format, value);
  Json old = std::exchange(value, std::move(clamped));
  if (state.issues) push_issue(*state.issues, state.object, state.path.text(), issue::Clamped{std::move(old), value});
}

// The numbered entries of an object list: the key's value when it reads as
// an unsigned 32-bit decimal with an optional leading "+".
std::optional<uint32_t> list_number(std::string_view key) {
  if (key.starts_with('+')) key.remove_prefix(1);
  if (key.empty()) return std::nullopt;
  const auto n = platform::text::parse_decimal_digits(key, 4294967295u);
  if (!n) return std::nullopt;
  return static_cast<uint32_t>(*n);
}

}  // namespace

const VariantDef* find_variant(const SchemaDef& definition, std::string_view name) {
  if (definition.is_single()) return nullptr;
  for (const auto& variant : definition.variants) {
    if (variant.name == name) return &variant;
  }
  return nullptr;
}

std::vector<std::string> member_names_except_type(const Json& object) {
  std::vector<std::string> out;
  if (!object.is_object()) return out;
  for (const auto& [key, _] : object.items()) {
    if (key != "@type") out.push_back(key);
  }
  return out;
}

void report_check_drop(CheckState& state, std::optional<std::string_view> property, DropReason reason,
                       std::optional<Json> old_value) {
  if (state.in_secret && old_value) old_value = mask_all(*old_value);
  std::string path = state.path.text();
  if (property) {
    if (path.empty()) {
      path = std::string(*property);
    } else if (!property->empty()) {
      path += '/';
      path += *property;
    }
  }
  if (state.issues) {
    push_issue(*state.issues, state.object, path, issue::Dropped{std::move(reason), std::move(old_value)});
  }
}

void renumber_object_list(Json& object) {
  if (!object.is_object()) return;
  std::vector<std::pair<uint32_t, Json>> numbered;
  Json rest = Json::object();
  for (auto& [key, value] : object.items()) {
    if (const auto n = list_number(key)) {
      numbered.emplace_back(*n, std::move(value));
    } else {
      rest[key] = std::move(value);
    }
  }
  // Members come in key order; a stable sort keeps it among equal numbers.
  std::stable_sort(numbered.begin(), numbered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 0; i < numbered.size(); ++i) rest[std::to_string(i)] = std::move(numbered[i].second);
  object = std::move(rest);
}

void check_enum_members(CheckState& state, std::string_view name, Json& object) {
  const auto& target = *state.context->target_schema;
  std::vector<std::string> keys;
  for (const auto& [key, _] : object.items()) {
    if (!target.enum_has_value(name, key)) keys.push_back(key);
  }
  for (const auto& key : keys) {
    object.erase(key);
    report_check_drop(state, key, missing_reason(state, reference_has_enum_value(*state.context, name, key)),
                      std::nullopt);
  }
}

bool check_target_value(CheckState& state, const ValueType& type, Json& value) {
  switch (type.kind) {
    case ValueType::Kind::number:
      if (value.is_number()) check_number(state, type, value);
      return false;
    case ValueType::Kind::enumeration: {
      if (!value.is_string()) return false;
      const auto& text = value.get_ref<const std::string&>();
      if (state.context->target_schema->enum_has_value(type.name, text)) return false;
      const auto reason = missing_reason(state, reference_has_enum_value(*state.context, type.name, text));
      report_check_drop(state, std::nullopt, reason, value);
      return true;
    }
    case ValueType::Kind::object: return check_target_object(state, type.name, value);
    case ValueType::Kind::object_list: {
      if (!value.is_object()) return false;
      std::vector<std::string> removed;
      for (auto& [key, entry] : value.items()) {
        state.path.push(key);
        if (check_target_object(state, type.name, entry)) removed.push_back(key);
        state.path.pop();
      }
      for (const auto& key : removed) value.erase(key);
      if (!removed.empty()) renumber_object_list(value);
      return false;
    }
    case ValueType::Kind::set:
      if (value.is_object() && !type.inner.empty() && type.inner[0].kind == ValueType::Kind::enumeration) {
        check_enum_members(state, type.inner[0].name, value);
      }
      return false;
    case ValueType::Kind::map: {
      if (!value.is_object() || type.inner.size() != 2) return false;
      if (type.inner[0].kind == ValueType::Kind::enumeration) check_enum_members(state, type.inner[0].name, value);
      std::vector<std::string> removed;
      for (auto& [key, entry] : value.items()) {
        if (entry.is_null()) continue;
        state.path.push(key);
        if (check_target_value(state, type.inner[1], entry)) removed.push_back(key);
        state.path.pop();
      }
      for (const auto& key : removed) value.erase(key);
      return false;
    }
    default: return false;
  }
}

bool check_target_object(CheckState& state, std::string_view name, Json& value) {
  const auto& context = *state.context;
  const auto& target = *context.target_schema;
  const auto* def = target.schema(name);
  if (!def) return false;
  if (!value.is_object()) {
    report_check_drop(state, std::nullopt, DropReason::Kind::invalid_value,
                      name.starts_with("x:Secret") ? Json(kHiddenSecret) : value);
    return true;
  }
  std::string fields_name;
  if (def->is_single()) {
    fields_name = *def->single;
  } else {
    const auto type = value.find("@type");
    if (type == value.end() || !type->is_string()) {
      report_check_drop(state, "@type", DropReason::Kind::invalid_value, std::nullopt);
      return true;
    }
    const std::string variant_name = type->get<std::string>();
    const auto* variant = find_variant(*def, variant_name);
    if (!variant) {
      const bool enterprise = !context.reverse && reference_has_variant(context, name, variant_name);
      const auto reason = missing_reason(state, enterprise);
      constexpr std::string_view kStores[] = {"x:BlobStore", "x:DataStore", "x:SearchStore", "x:InMemoryStore"};
      if (enterprise && state.path.text().empty() && std::find(std::begin(kStores), std::end(kStores), name) != std::end(kStores)) {
        state.stop = true;
      }
      report_check_drop(state, "@type", reason, Json(variant_name));
      return true;
    }
    if (!variant->schema_name) {
      for (const auto& member : member_names_except_type(value)) {
        const Json& old = value[member];
        std::optional<Json> shown;
        if (!old.is_null()) shown = mask_secret(member, nullptr, old);
        report_check_drop(state, member, DropReason::Kind::not_in_target_schema, std::move(shown));
        value.erase(member);
      }
      return false;
    }
    fields_name = *variant->schema_name;
  }
  const auto* fields = target.fields(fields_name);
  if (!fields) return false;
  const FieldSet* reference_fields = context.reference_schema ? context.reference_schema->fields(fields_name) : nullptr;
  const FieldSet* source_fields = context.source_schema ? context.source_schema->fields(fields_name) : nullptr;

  std::vector<std::string> removed;
  for (auto& [member, inner] : value.items()) {
    if (member == "@type") continue;
    if (const auto* property = find_property(fields, member)) {
      state.path.push(member);
      const bool saved = state.in_secret;
      if (is_secret_type(property->type)) state.in_secret = true;
      if (!inner.is_null()) {
        if (check_target_value(state, property->type, inner)) {
          if (property->nullable) {
            inner = nullptr;
          } else {
            removed.push_back(member);
          }
        }
      } else if (!property->nullable) {
        report_check_drop(state, std::nullopt, DropReason::Kind::invalid_value, std::nullopt);
        removed.push_back(member);
      }
      state.in_secret = saved;
      state.path.pop();
      continue;
    }
    const PropertyDef* in_reference = find_property(reference_fields, member);
    const auto reason = missing_reason(state, in_reference != nullptr);
    const PropertyDef* definition = in_reference;
    if (!definition && context.reverse) definition = find_property(source_fields, member);
    std::optional<Json> shown;
    if (!inner.is_null()) shown = mask_secret(member, definition, inner);
    report_check_drop(state, member, reason, std::move(shown));
    removed.push_back(member);
  }
  for (const auto& member : removed) value.erase(member);
  return false;
}

std::optional<std::string> validate_object_json(const LoadedEngine& engine, std::string_view kind, const Json& value) {
  const Answers answers;
  ConvertOptions options;
  options.skip_normalisation = true;
  const ConvertContext context = target_edition(engine, false, answers, options);
  std::vector<Issue> issues;
  CheckState state;
  state.context = &context;
  state.issues = &issues;
  state.object = schema_name(kind, ObjectId::singleton());
  Json copy = value;
  if (check_target_object(state, kind, copy) && issues.empty()) {
    push_issue(issues, state.object, "", issue::Dropped{DropReason::Kind::invalid_value, std::nullopt});
  }
  if (issues.empty()) return std::nullopt;
  return issue_text(issues.front());
}

}  // namespace mapping
