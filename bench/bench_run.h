// The benchmark run: per size, a generated version 0.16 sample store (kept
// and reused for its size and seed), the raw copy of it, a full `run` of
// tarnwick-migrate into an empty version 1 SQLite store and a second `run`
// with nothing changed. Prints a table and writes the results as JSON.
//
// The results file (rewritten after each size): "date", "machine" (host,
// cpus, memory_bytes, cpu_model, kernel, load_average at the start), "seed",
// "batch_ops", "concurrency", and "sizes", one object per size: "messages",
// "accounts", "store" (generated now or reused, bytes), "raw_copy"
// (wall_seconds, cpu_seconds, tables, rows, bytes, transactions), "prepare",
// "full_run" and "incremental_run" (wall_seconds, cpu_seconds, user_seconds,
// system_seconds, peak_rss_bytes, and the run's own "summary" line: status
// and stats), "target_bytes", "load_before"/"load_after" (1, 5 and 15 minute
// load averages) and "ratios": full_over_raw_wall, full_over_raw_cpu,
// incremental_over_full_wall, peak_rss_over_smallest (against the full run
// of the fewest messages).
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

#include "bench/bench_options.h"
#include "platform/json/json_fwd.h"

namespace bench {

// The machine the numbers come from: host name, CPU count and model, memory,
// kernel, load averages now.
platform::json::Json machine_facts();

// A results file name not yet taken in `dir`: "<date>-<host>.json", then
// "<date>-<host>-2.json" and on.
std::filesystem::path results_file_in(const std::filesystem::path& dir, const std::string& date,
                                      const std::string& host);

// Runs the whole benchmark; the text is the failure, naming the step and the
// log of a failed child. Prints progress and the table on standard output.
std::expected<void, std::string> run_bench(const BenchOptions& options);

}  // namespace bench
