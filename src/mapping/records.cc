#include "mapping/records.h"

#include <algorithm>

#include "mapping/loaded_engine.h"
#include "mapping/secret.h"

namespace mapping {

const FieldAnswers* Answers::lookup(PromptId prompt, const ObjectRef* object) const {
  if (!object) {
    const auto it = global.find(prompt);
    return it == global.end() ? nullptr : &it->second;
  }
  const auto it = instance.find({prompt, object->kind, object->id});
  return it == instance.end() ? nullptr : &it->second;
}

void push_prompt_request(std::vector<PromptRequest>& requests, PromptRequest request) {
  const bool present = std::any_of(requests.begin(), requests.end(), [&](const PromptRequest& r) {
    return r.prompt == request.prompt && r.object == request.object;
  });
  if (!present) requests.push_back(std::move(request));
}

FieldAnswers ask_prompt(const Answers& answers, std::vector<PromptRequest>& requests, PromptId prompt,
                        const std::optional<ObjectRef>& object, const FieldAnswers& defaults, PromptContext context) {
  const FieldAnswers* answer = answers.lookup(prompt, object ? &*object : nullptr);
  FieldAnswers fields = defaults;
  if (answer) {
    for (const auto& [name, value] : *answer) fields.insert_or_assign(name, value);
  }
  push_prompt_request(requests, PromptRequest{prompt, object, answer != nullptr, defaults, fields, std::move(context)});
  return fields;
}

void report_drop(ConversionState& state, std::optional<std::string_view> property, DropReason reason,
                 const std::optional<platform::json::Json>& old_value, const PropertyDef* definition) {
  std::string path = state.path.text();
  if (property && !property->empty()) {
    if (!path.empty()) path += '/';
    path += *property;
  }
  std::optional<platform::json::Json> shown;
  if (old_value) shown = mask_secret(property.value_or(""), definition, *old_value);
  if (state.issues) push_issue(*state.issues, state.object, path, issue::Dropped{std::move(reason), std::move(shown)});
}

ConvertContext target_edition(const LoadedEngine& engine, bool reverse, const Answers& answers,
                              const ConvertOptions& options) {
  ConvertContext context;
  context.engine = &engine;
  context.answers = &answers;
  context.reverse = reverse;
  context.options = options;
  context.edition = options.default_edition;
  if (reverse) {
    context.rules = &engine.reverse_rules();
    context.source_schema = &engine.target_schema();
    context.target_schema = &engine.source_schema();
    context.reference_schema = &engine.source_schema();
    return context;
  }
  if (const auto* answer = answers.lookup(PromptId::edition)) {
    const auto field = answer->find("edition");
    if (field != answer->end() && field->second.is_string()) {
      const auto& text = field->second.get_ref<const std::string&>();
      if (text == "oss") context.edition = Edition::oss;
      if (text == "enterprise") context.edition = Edition::enterprise;
    }
  }
  context.rules = &engine.forward_rules();
  context.source_schema = &engine.source_schema();
  context.target_schema = context.edition == Edition::oss ? &engine.target_schema_oss() : &engine.target_schema();
  context.reference_schema = &engine.target_schema();
  return context;
}

}  // namespace mapping

namespace mapping {

std::vector<DeferredUpdate> match_deferred_updates(const std::vector<DeferredUpdate>& updates,
                                                   const std::vector<ConvertedObject>& objects) {
  std::vector<DeferredUpdate> out;
  for (const auto& update : updates) {
    const auto object = std::find_if(objects.begin(), objects.end(), [&](const ConvertedObject& o) {
      return o.target_kind == update.target_kind && o.target_id == update.target_id;
    });
    if (object == objects.end()) continue;
    platform::json::Json kept = platform::json::Json::object();
    if (object->value.is_object() && update.update.is_object()) {
      for (const auto& [name, value] : update.update.items()) {
        if (object->value.contains(name)) kept[name] = value;
      }
    }
    out.push_back(DeferredUpdate{update.source_id, update.source_kind, update.target_id, update.target_kind,
                                 std::move(kept)});
  }
  return out;
}

}  // namespace mapping
