// The answers file of the state directory as the run and verify drivers need
// it. Its reader and the edition check come with the prepare command; until
// then each fails with a "not yet available" error that names it.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "migrate/category_selection.h"
#include "migrate/command_error.h"

namespace migrate::prepare {

// What the drivers read of the answers: the global answers by question name
// ("categories", "blob_store").
struct Answers {
  GlobalAnswers globals;
};

// "answers.toml" of the state directory; a missing file is the Usage error
// "{path} not found; run prepare first".
std::expected<Answers, CommandError> require_answers(const std::filesystem::path& state_dir);

// Refuses answers recorded for another edition of the program.
std::expected<void, CommandError> check_answers_edition(const Answers& answers);

}  // namespace migrate::prepare
