#include "mapping/value_walk.h"

#include <utility>
#include <vector>

#include "mapping/expression.h"
#include "mapping/loaded_engine.h"
#include "mapping/object_value.h"
#include "mapping/secret.h"
#include "mapping/target_check.h"

namespace mapping {
namespace {

using platform::json::Json;

std::string joined_value_walk(const Path& path, std::optional<std::string_view> segment) {
  std::string out = path.text();
  if (segment && !segment->empty()) {
    if (!out.empty()) out += '/';
    out += *segment;
  }
  return out;
}

const NameMap<EnumValueRule>* enum_rules(const ConversionState& state, std::string_view name) {
  const auto& enums = state.context->rules->enums;
  const auto it = enums.find(std::string(name));
  return it == enums.end() ? nullptr : &it->second;
}

bool convert_nested(ConversionState& state, const std::string& name, Json& value) {
  if (convert_object_value(state, name, value)) return true;
  if (name == "x:Expression") rewrite_expression(state, value);
  return false;
}

}  // namespace

void note_transform(ConversionState& state, std::string_view tag, std::optional<std::string_view> segment,
                    std::string message) {
  if (!state.issues) return;
  push_issue(*state.issues, state.object, joined_value_walk(state.path, segment),
             issue::Note{std::string(tag), std::move(message)});
}

void note_transform(ConversionState& state, Transform t, std::optional<std::string_view> segment,
                    std::string message) {
  note_transform(state, transform_name(t), segment, std::move(message));
}

void record_dropped(ConversionState& state, std::optional<std::string_view> segment, DropReason reason,
                    std::optional<Json> value) {
  if (!state.issues) return;
  push_issue(*state.issues, state.object, joined_value_walk(state.path, segment),
             issue::Dropped{std::move(reason), std::move(value)});
}

std::optional<Json> copy_for_report(const ValueType& type, const Json& value) {
  if (value.is_null()) return std::nullopt;
  const bool secret = (type.kind == ValueType::Kind::string && type.secret) ||
                      (type.kind == ValueType::Kind::object && type.name.starts_with("x:Secret"));
  if (!secret) return value;
  PropertyDef definition;
  definition.type = type;
  return mask_secret("", &definition, value);
}

FieldAnswers prompt_defaults(const ConvertContext& context, PromptId prompt) {
  FieldAnswers out;
  for (const auto& field : context.engine->catalogue().prompt(prompt).fields) {
    if (field.default_value) out.emplace(field.name, *field.default_value);
  }
  return out;
}

FieldAnswers ask(ConversionState& state, PromptId prompt, bool instance, const FieldAnswers& replace,
                 PromptContext context) {
  FieldAnswers defaults = prompt_defaults(*state.context, prompt);
  for (const auto& [name, value] : replace) defaults.insert_or_assign(name, value);
  std::vector<PromptRequest> scratch;
  auto& requests = state.prompts ? *state.prompts : scratch;
  std::optional<ObjectRef> object;
  if (instance) object = state.object;
  return ask_prompt(*state.context->answers, requests, prompt, object, defaults, std::move(context));
}

std::string answer_text(const FieldAnswers& answers, std::string_view field, std::string_view fallback) {
  const auto it = answers.find(field);
  if (it != answers.end() && it->second.is_string()) return it->second.get<std::string>();
  return std::string(fallback);
}

void map_enum_keys(ConversionState& state, std::string_view name, Json& object) {
  const auto* rules = enum_rules(state, name);
  if (!rules || !object.is_object()) return;
  bool any = false;
  for (const auto& [key, _] : object.items()) {
    if (rules->contains(key)) {
      any = true;
      break;
    }
  }
  if (!any) return;
  Json old = std::exchange(object, Json::object());
  for (auto& [key, value] : old.items()) {
    const auto rule = rules->find(key);
    if (rule == rules->end()) {
      object[key] = std::move(value);
      continue;
    }
    if (!rule->second.to) {
      record_dropped(state, key, DropReason::Kind::no_equivalent, std::nullopt);
      continue;
    }
    for (const auto& target : *rule->second.to) {
      if (!object.contains(target)) object[target] = value;
    }
  }
}

Verdict walk_value(ConversionState& state, const ValueType& type, Json& value) {
  switch (type.kind) {
    case ValueType::Kind::enumeration: {
      if (!value.is_string()) return Verdict::keep;
      const auto* rules = enum_rules(state, type.name);
      if (!rules) return Verdict::keep;
      const auto rule = rules->find(value.get<std::string>());
      if (rule == rules->end()) return Verdict::keep;
      if (!rule->second.to) {
        record_dropped(state, std::nullopt, DropReason::Kind::no_equivalent, copy_for_report(type, value));
        return Verdict::drop;
      }
      if (!rule->second.to->empty()) value = rule->second.to->front();
      return Verdict::keep;
    }
    case ValueType::Kind::object:
      if (!value.is_object()) return Verdict::keep;
      return convert_nested(state, type.name, value) ? Verdict::drop : Verdict::keep;
    case ValueType::Kind::object_list: {
      if (!value.is_object() || value.empty()) return Verdict::keep;
      std::vector<std::string> removed;
      for (auto& [key, entry] : value.items()) {
        if (!entry.is_object()) continue;
        state.path.push(key);
        if (convert_nested(state, type.name, entry)) removed.push_back(key);
        state.path.pop();
      }
      if (!removed.empty()) {
        for (const auto& key : removed) value.erase(key);
        renumber_object_list(value);
      }
      return Verdict::keep;
    }
    case ValueType::Kind::set:
      if (value.is_object() && !type.inner.empty() && type.inner[0].kind == ValueType::Kind::enumeration) {
        map_enum_keys(state, type.inner[0].name, value);
      }
      return Verdict::keep;
    case ValueType::Kind::map: {
      if (!value.is_object() || type.inner.size() != 2) return Verdict::keep;
      if (type.inner[0].kind == ValueType::Kind::enumeration) map_enum_keys(state, type.inner[0].name, value);
      std::vector<std::string> removed;
      for (auto& [key, entry] : value.items()) {
        state.path.push(key);
        if (walk_value(state, type.inner[1], entry) == Verdict::drop) removed.push_back(key);
        state.path.pop();
      }
      for (const auto& key : removed) value.erase(key);
      return Verdict::keep;
    }
    default: return Verdict::keep;
  }
}

}  // namespace mapping
