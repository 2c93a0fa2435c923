// The set of data categories a run copies: the selection recorded in the
// answers file, plus every --include item, minus every --exclude item.
#pragma once

#include <expected>
#include <map>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "model/category.h"
#include "migrate/cli/cli.h"

namespace migrate {

// The global answers of the answers file: question name -> answer table (a
// JSON object of field name to value). A minimal stand-in for the global part
// of the answers that prepare records; only the "categories" answer is read.
using GlobalAnswers = std::map<std::string, nlohmann::json, std::less<>>;

// The selection recorded as the "categories" answer's `include` array: all
// sixteen categories when there is no such answer; otherwise the named ones
// (non-text elements skipped, names compared ignoring ASCII case, untrimmed).
// An unknown name fails with "unknown category \"{}\" in answers.toml".
std::expected<model::CategorySet, std::string> answers_categories(const GlobalAnswers& globals);

// Adds every --include item to `start`, then removes every --exclude item.
// The first item that is not a category fails with
// "unknown category {} (known: {})".
std::expected<model::CategorySet, std::string> select_categories(model::CategorySet start, const cli::CategoryArgs& args);

}  // namespace migrate
