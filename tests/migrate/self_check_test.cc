// The start-up self-check over the commands: the stock version 0.16
// encodings built into the program decode, so every command starts.
#include <gtest/gtest.h>

#include "migrate/commands.h"

namespace migrate::commands {
namespace {

TEST(StartUpSelfCheck, PassesForEveryCommand) {
  const cli::CliCommand commands[] = {cli::PrepareArgs{}, cli::RunArgs{},    cli::VerifyArgs{},
                                      cli::StatusArgs{},  cli::ReportArgs{}, cli::RollbackArgs{}};
  for (const auto& command : commands) {
    SCOPED_TRACE(cli::command_name(command));
    auto checked = self_check(command);
    EXPECT_TRUE(checked) << checked.error().to_string();
  }
}

}  // namespace
}  // namespace migrate::commands
