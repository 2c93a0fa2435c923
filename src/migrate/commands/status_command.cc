#include "migrate/commands.h"
#include "migrate/commands/status.h"
#include "migrate/commands/stdout_write.h"
#include "state/lock.h"

namespace migrate::commands::status {

CommandResult status_command(cli::StatusArgs args) {
  // Read-only: the database must exist and nothing is created. No state
  // directory lock is taken, so this works while a run is in progress.
  auto db = state::sqlite::StateDb::open(args.state_args.state, state::sqlite::OpenMode::ReadOnly);
  if (!db) return std::unexpected(CommandError(std::move(db.error())));
  auto record = collect_status(*db);
  db->close();
  if (!record) return std::unexpected(CommandError(std::move(record.error())));
  // A run still recorded as running while no process holds the state
  // directory's lock ended without recording its end (a second signal, a
  // killed process): it is shown as the interrupted run it is, and the next
  // run resumes it.
  if (state::state_dir_locked(args.state_args.state) == false) {
    for (auto& run : record->runs) {
      if (run.status == state::RunStatus::Running) run.status = state::RunStatus::Interrupted;
    }
  }

  std::string out = args.format == cli::StatusFormat::Json ? status_json(*record) : status_text(*record);
  out += '\n';
  if (auto written = write_stdout(out); !written) return std::unexpected(CommandError(written.error()));
  return 0;
}

}  // namespace migrate::commands::status
