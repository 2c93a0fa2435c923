// The final report of a final run marked done: the outstanding errors, the
// verification mismatches of the run and the outstanding warnings, written
// to "final-report.txt" in the state directory, followed by the cutover
// checklist.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "migrate/command_error.h"
#include "model/collection.h"
#include "model/result.h"

namespace migrate::commands::final_report {

inline constexpr std::string_view kFileName = "final-report.txt";

// The fixed cutover checklist (502 bytes, ending with a line end).
std::string_view cutover_checklist();

struct FinishedRun {
  std::int64_t run_id = 0;
  std::vector<std::int64_t> interrupted_runs;
  // The run under which verification recorded its rows, when it ran.
  std::optional<std::int64_t> verification_run;
};

// Which of `ids` (ascending, distinct) the target holds now.
using PresentIds = std::function<model::Result<std::vector<std::uint32_t>>(std::uint32_t account, model::Collection,
                                                                          const std::vector<std::uint32_t>& ids)>;

// True when the file was written; false, touching nothing, when the state
// database records no "final_done". The text goes to "final-report.txt.tmp"
// (mode 0600), is synced and renamed over the report, so an earlier report
// stays whole when the write fails.
std::expected<bool, CommandError> write_final_report(const std::filesystem::path& state_dir, std::string_view summary,
                                                     const FinishedRun& run, const PresentIds& present_ids);

}  // namespace migrate::commands::final_report
