// The answers file of the state directory ("answers.toml") as the commands
// read it: the operator's answers in full, and the global answers by question
// name for the drivers that only look at those.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "mapping/error.h"
#include "mapping/records.h"
#include "migrate/category_selection.h"
#include "migrate/command_error.h"

namespace migrate::prepare {

struct Answers {
  // Every answer on file.
  mapping::Answers answers;
  // The global answers by question name ("categories", "blob_store", ...),
  // each a JSON object of field name to value.
  GlobalAnswers globals;
};

// The answers of `answers`, with the global ones also by question name.
Answers from_mapping_answers(mapping::Answers answers);

// "answers.toml" of the state directory when it is a regular file; empty
// answers when it is missing, not a regular file or cannot be examined. A
// file that cannot be read or is invalid gives the reader's error.
std::expected<Answers, mapping::Error> existing_answers(const std::filesystem::path& state_dir);

// "answers.toml" of the state directory; a missing file (or one that is no
// regular file) is the Usage error "{path} not found; run prepare first", a
// bad file the Usage error with the reader's message.
std::expected<Answers, CommandError> require_answers(const std::filesystem::path& state_dir);

// Refuses answers whose "edition" answer names another edition than this
// program's ("enterprise"): the Usage error
// "answers.toml selects the {} edition but this binary is the enterprise edition".
std::expected<void, CommandError> check_answers_edition(const Answers& answers);

// The edition of this program.
inline constexpr std::string_view kToolEdition = "enterprise";

}  // namespace migrate::prepare
