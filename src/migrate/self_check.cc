// The start-up self-check. It is the hook where the value-serializer round
// trips of both store versions and the refusal of overlapping store
// locations run; until those checks exist it passes for every command.
#include "migrate/commands.h"

namespace migrate::commands {

std::expected<void, CommandError> self_check([[maybe_unused]] const cli::CliCommand& command) { return {}; }

}  // namespace migrate::commands
