// What prepare writes into the state directory: "answers.toml" and
// "prepare-report.txt", nothing else.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <system_error>

#include "mapping/loaded_engine.h"
#include "mapping/prompts/summary.h"

namespace migrate::prepare {

// The report: its title line, the summary, the dropped objects and the
// changes (one line per issue).
std::string prepare_report_text(const mapping::prompts::PrepareOutcome& outcome);

// Creates the state directory, writes the answers with the plan's questions,
// then the report through "prepare-report.tmp" and a rename. The error text
// names what failed.
std::expected<void, std::string> write_prepare_outputs(const std::filesystem::path& state_dir,
                                                       const mapping::LoadedEngine& engine,
                                                       const mapping::Answers& answers,
                                                       const mapping::prompts::PrepareOutcome& outcome);

// True when nothing keeps run from starting.
inline bool plan_is_complete(const mapping::prompts::PrepareOutcome& outcome) { return outcome.unresolved.empty(); }

}  // namespace migrate::prepare
