// The start-up self-check. Every command but `status` and `report` runs the
// version 0.16 value check first: the stock encoding of a sample mailbox
// must decode to the sample (the encoding half waits for the value
// serializer). The version 1 round trip and the refusal of overlapping store
// locations are not part of it yet.
#include <fmt/format.h>

#include <variant>

#include "migrate/commands.h"
#include "source_v016/self_check.h"

namespace migrate::commands {

std::expected<void, CommandError> self_check(const cli::CliCommand& command) {
  if (std::holds_alternative<cli::StatusArgs>(command) || std::holds_alternative<cli::ReportArgs>(command)) {
    return {};
  }
  if (auto failure = source_v016::v016_archive_round_trip()) {
    return std::unexpected(CommandError::failed(fmt::format("v0.16 self-check failed: {}", failure->to_string())));
  }
  return {};
}

}  // namespace migrate::commands
