// The prepare command over a given mapping engine; prepare_command (in
// commands.h) hands it the engine built from the built-in data.
#pragma once

#include <expected>
#include <memory>

#include "mapping/loaded_engine.h"
#include "migrate/commands.h"

namespace migrate::commands {

CommandResult prepare_with_engine(cli::PrepareArgs args, orchestrator::ShutdownFlag shutdown,
                                  std::expected<std::shared_ptr<mapping::LoadedEngine>, CommandError> engine);

}  // namespace migrate::commands
