#include <fmt/format.h>

#include "migrate/commands.h"
#include "migrate/commands/report.h"
#include "migrate/commands/stdout_write.h"
#include "state/sqlite/state_db.h"

namespace migrate::commands::report {

CommandResult report_command(cli::ReportArgs args) {
  state::ReportFilter filter;
  if (args.severity) {
    filter.severity = parse_severity(*args.severity);
    if (!filter.severity) {
      return std::unexpected(
          CommandError::usage(fmt::format("unknown severity {} (info, warning, error, verify)", *args.severity)));
    }
  }
  filter.run = args.run;
  filter.category = std::move(args.category);
  filter.account = args.account;
  filter.limit = args.limit;

  auto db = state::sqlite::StateDb::open(args.state_args.state, state::sqlite::OpenMode::ReadOnly);
  if (!db) return std::unexpected(CommandError(std::move(db.error())));
  auto rows = db->report_rows(std::move(filter)).await_reply();
  db->close();
  if (!rows) return std::unexpected(CommandError(std::move(rows.error())));

  if (auto written = write_stdout(format_rows(*rows, args.format)); !written) {
    return std::unexpected(CommandError(written.error()));
  }
  return 0;
}

}  // namespace migrate::commands::report
