// Building the settings mapping engine from the data built into the program:
// the three compiled schemas, the rule texts and the question catalogue.
#pragma once

#include <expected>
#include <memory>

#include "mapping/engine.h"
#include "mapping/loaded_engine.h"
#include "migrate/command_error.h"
#include "migrate/prepare/answers.h"

namespace migrate {

// The loaded engine itself; a failure is the Mapping error (exit status 1)
// with the engine error's display.
std::expected<std::shared_ptr<mapping::LoadedEngine>, CommandError> load_builtin_mapping_engine();

// The answers on file against the question catalogue, before a run or a
// verification opens any store: a field no question has, or a value its
// field refuses, is the Usage error "answers.toml does not fit its
// questions; correct it or run prepare:" followed by one "\n  {item}" per
// problem ("changed_defaults: policy: x is not one of the options",
// "changed_defaults: unknown field polcy").
std::expected<void, CommandError> check_answers_on_file(const mapping::LoadedEngine& engine,
                                                        const mapping::Answers& answers);

// The engine as the run and verify drivers hold it: a SettingsEngine (the
// orchestrator's SettingsConverter) carrying the forward settings context,
// the loaded engine and the answers. The answers are checked first
// (check_answers_on_file).
std::expected<std::shared_ptr<mapping::Engine>, CommandError> build_mapping_engine(const prepare::Answers& answers);

}  // namespace migrate
