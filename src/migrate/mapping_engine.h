// Building the settings mapping engine from the built-in rules and the
// operator's answers. The engine comes with its own component; until then the
// builder fails with a "not yet available" error that names it.
#pragma once

#include <expected>
#include <memory>

#include "mapping/engine.h"
#include "migrate/command_error.h"
#include "migrate/prepare/answers.h"

namespace migrate {

// Errors are Mapping errors (exit status 1).
std::expected<std::shared_ptr<mapping::Engine>, CommandError> build_mapping_engine(const prepare::Answers& answers);

}  // namespace migrate
