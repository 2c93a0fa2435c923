#include "mapping/prompts/summary.h"

#include <fmt/format.h>

#include "mapping/catalogue.h"
#include "mapping/issue.h"
#include "mapping/prompt_id.h"
#include "platform/text/utf8.h"

namespace mapping::prompts {

namespace {

bool is_blank_text(const std::string& text) {
  for (const char c : text)
    if (c != ' ' && (c < '\t' || c > '\r')) return false;
  return true;
}

bool is_task_kind(std::string_view kind) { return kind == "Task" || kind == "x:Task"; }

}  // namespace

std::string question_key_part(const PromptRequest& question) {
  return question.object ? fmt::format(" for {}", display(*question.object)) : std::string();
}

std::vector<std::string> unresolved_items(const LoadedEngine& engine, const Answers& answers, const Outcome& plan) {
  std::vector<std::string> items;
  if (plan.abort) items.emplace_back("the conversion was aborted");
  for (const auto& question : plan.prompts) {
    const auto name = prompt_name(question.prompt);
    const auto key = question_key_part(question);
    const ObjectRef* object = question.object ? &*question.object : nullptr;
    const FieldAnswers* answer = answers.lookup(question.prompt, object);
    if (answer == nullptr) {
      items.push_back(fmt::format("{}{}: not answered", name, key));
      continue;
    }
    const Prompt& prompt = engine.catalogue().prompt(question.prompt);
    for (const auto& [field_name, value] : *answer) {
      bool known = false;
      for (const auto& field : prompt.fields) known = known || field.name == field_name;
      if (!known) items.push_back(fmt::format("{}{}: unknown field {}", name, key, field_name));
    }
    FieldAnswers merged = question.fields;
    for (const auto& [field_name, value] : *answer) merged.insert_or_assign(field_name, value);
    for (const auto& field : prompt.fields) {
      if (field.when && !field.when->holds(merged)) continue;
      const bool required = field.required.is_required(merged);
      const auto it = merged.find(field.name);
      bool has_value = it != merged.end() && !it->second.is_null();
      if (has_value && required) {
        if (it->second.is_string() && is_blank_text(it->second.get_ref<const std::string&>())) has_value = false;
        if (it->second.is_array() && it->second.empty()) has_value = false;
      }
      if (!has_value) {
        if (required) items.push_back(fmt::format("{}{}: {} is required", name, key, field.name));
        continue;
      }
      if (auto problem = field.validate_value(it->second))
        items.push_back(fmt::format("{}{}: {}: {}", name, key, field.name, *problem));
    }
  }
  for (const auto& issue : plan.issues) {
    if (issue.severity() != Severity::error) continue;
    if (std::holds_alternative<issue::UnclearableReference>(issue.kind) && is_task_kind(issue.object.kind)) continue;
    items.push_back(issue_text(issue));
  }
  return items;
}

std::string render_summary(const PrepareOutcome& outcome) {
  std::size_t warnings = 0;
  std::size_t errors = 0;
  for (const auto& issue : outcome.plan.issues) {
    if (issue.severity() == Severity::warning) ++warnings;
    if (issue.severity() == Severity::error) ++errors;
  }
  std::string out = fmt::format(
      "\nSummary: {} objects to write, {} dropped, {} warnings, {} errors, {} questions answered now.\n",
      outcome.plan.objects.size(), outcome.plan.dropped.size(), warnings, errors, outcome.answered_now);
  if (!outcome.unreadable.empty()) {
    out += fmt::format(
        "Warning: {} settings objects are unreadable in the v0.16 store and also ignored by v0.16.27; they are not "
        "migrated, recreate them in v1 if needed:\n",
        outcome.unreadable.size());
    for (const auto& key : outcome.unreadable)
      out += key.id ? fmt::format("  {}/{}\n", key.kind, *key.id) : fmt::format("  {}\n", key.kind);
  }
  for (const auto& object : outcome.plan.objects) {
    if (object.target_kind != "BlobStore" && object.target_kind != "x:BlobStore") continue;
    const auto& value = object.value;
    if (value.is_object()) {
      const auto type = value.find("@type");
      if (type != value.end() && type->is_string() && type->get_ref<const std::string&>() != "Default")
        out += fmt::format(
            "With the spam_model category, run --final overwrites the spam classifier and trainer models under their "
            "fixed keys in the external {} blob store, after its verification passed. v0.16 uses the same keys and "
            "cannot read the v1 format; a later rollback into this blob store refuses to start unless it is told to "
            "write the v0.16 model back (--allow-shared-deletes) or to keep the v1 model (--keep-v1-spam-model).\n",
            type->get_ref<const std::string&>());
    }
    break;
  }
  if (outcome.unresolved.empty()) {
    out += "Every question has an answer; run can start.\n";
  } else {
    out += "run will refuse to start until these are resolved:\n";
    for (const auto& item : outcome.unresolved) out += fmt::format("  {}\n", item);
  }
  return out;
}

}  // namespace mapping::prompts
