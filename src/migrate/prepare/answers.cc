#include "migrate/prepare/answers.h"

#include <system_error>

#include <fmt/format.h>

#include "mapping/answers_file.h"

namespace migrate::prepare {

namespace {

std::filesystem::path answers_path(const std::filesystem::path& state_dir) { return state_dir / "answers.toml"; }

bool is_regular_answers_file(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec) && !ec;
}

}  // namespace

Answers from_mapping_answers(mapping::Answers answers) {
  Answers out;
  for (const auto& [prompt, answer] : answers.global) {
    nlohmann::json table = nlohmann::json::object();
    for (const auto& [field, value] : answer) table[field] = value;
    out.globals.insert_or_assign(std::string(mapping::prompt_name(prompt)), std::move(table));
  }
  out.answers = std::move(answers);
  return out;
}

std::expected<Answers, mapping::Error> existing_answers(const std::filesystem::path& state_dir) {
  const auto path = answers_path(state_dir);
  if (!is_regular_answers_file(path)) return Answers{};
  auto loaded = mapping::load_answers(path);
  if (!loaded) return std::unexpected(std::move(loaded.error()));
  return from_mapping_answers(std::move(*loaded));
}

std::expected<Answers, CommandError> require_answers(const std::filesystem::path& state_dir) {
  const auto path = answers_path(state_dir);
  if (!is_regular_answers_file(path))
    return std::unexpected(
        CommandError::usage(fmt::format("{} not found; run prepare first", mapping::display_path(path))));
  auto loaded = existing_answers(state_dir);
  if (!loaded) return std::unexpected(CommandError::usage(loaded.error().to_string()));
  return std::move(*loaded);
}

std::expected<void, CommandError> check_answers_edition(const Answers& answers) {
  const auto* answer = answers.answers.lookup(mapping::PromptId::edition);
  if (answer == nullptr) return {};
  const auto field = answer->find("edition");
  if (field == answer->end() || !field->second.is_string()) return {};
  const auto& recorded = field->second.get_ref<const std::string&>();
  if (recorded == kToolEdition) return {};
  return std::unexpected(CommandError::usage(fmt::format("{} selects the {} edition but this binary is the {} edition",
                                                         "answers.toml", recorded, kToolEdition)));
}

}  // namespace migrate::prepare
