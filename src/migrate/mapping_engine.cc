#include "migrate/mapping_engine.h"

#include <span>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "mapping/builtin.h"
#include "mapping/catalogue.h"
#include "mapping/loaded_engine.h"
#include "mapping/object_id.h"
#include "mapping/prompt_id.h"
#include "migrate/settings_conversion/settings_context.h"

namespace migrate {

namespace {

std::span<const uint8_t> text_bytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

}  // namespace

std::expected<std::shared_ptr<mapping::LoadedEngine>, CommandError> load_builtin_mapping_engine() {
  auto engine = mapping::load_engine(mapping::builtin_schema_v016(), mapping::builtin_schema_v1(),
                                     mapping::builtin_schema_v1_oss(), text_bytes(mapping::builtin_rule_text()),
                                     text_bytes(mapping::builtin_normalisation_text()),
                                     text_bytes(mapping::builtin_catalogue_text()));
  if (!engine) return std::unexpected(CommandError::mapping(engine.error().to_string()));
  return std::move(*engine);
}

std::expected<void, CommandError> check_answers_on_file(const mapping::LoadedEngine& engine,
                                                        const mapping::Answers& answers) {
  std::vector<std::string> items;
  auto check = [&](mapping::PromptId id, const std::string& key, const mapping::FieldAnswers& answer) {
    const auto name = mapping::prompt_name(id);
    const mapping::Prompt& prompt = engine.catalogue().prompt(id);
    for (const auto& [field_name, value] : answer) {
      const mapping::Field* field = nullptr;
      for (const auto& f : prompt.fields) {
        if (f.name == field_name) field = &f;
      }
      if (field == nullptr) {
        items.push_back(fmt::format("{}{}: unknown field {}", name, key, field_name));
        continue;
      }
      if (value.is_null() || (field->when && !field->when->holds(answer))) continue;
      if (auto problem = field->validate_value(value)) {
        items.push_back(fmt::format("{}{}: {}: {}", name, key, field_name, *problem));
      }
    }
  };
  for (const auto& [id, answer] : answers.global) check(id, "", answer);
  for (const auto& [key, answer] : answers.instance) {
    const auto& [id, kind, object] = key;
    check(id, " for " + mapping::display(mapping::ObjectRef{object, kind}), answer);
  }
  if (items.empty()) return {};
  std::string text = "answers.toml does not fit its questions; correct it or run prepare:";
  for (const auto& item : items) text += "\n  " + item;
  return std::unexpected(CommandError::usage(std::move(text)));
}

std::expected<std::shared_ptr<mapping::Engine>, CommandError> build_mapping_engine(const prepare::Answers& answers) {
  auto engine = load_builtin_mapping_engine();
  if (!engine) return std::unexpected(std::move(engine.error()));
  if (auto fits = check_answers_on_file(**engine, answers.answers); !fits) return std::unexpected(std::move(fits.error()));
  return std::shared_ptr<mapping::Engine>(std::make_shared<settings_conversion::SettingsEngine>(
      settings_conversion::SettingsContext::new_forward(std::move(*engine), answers.answers, mapping::ConvertOptions{})));
}

}  // namespace migrate
