// The benchmark's command line and the checks made before any work starts.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace bench {

// Messages in a sample store of `messages`: about a hundred per account.
struct StoreShape {
  uint32_t accounts = 0;
  uint32_t messages_per_account = 0;
};

struct BenchOptions {
  std::vector<uint64_t> sizes;         // messages per store, in the order given
  uint64_t seed = 65;                  // the sample store generator's seed
  uint64_t batch_ops = 1000;           // rows per raw-copy transaction; passed to `run --batch-ops`
  std::filesystem::path build_dir;     // holds src/migrate/tarnwick-migrate and the generator
  std::filesystem::path work_dir;      // generated stores (kept and reused), targets, state folders
  std::filesystem::path results_dir;   // where the results file goes
  std::optional<uint64_t> concurrency;  // passed to `run --concurrency` when given
  bool check_only = false;             // --check: check the arguments and the results folder, run nothing
};

// The sizes run when none are given: 10^3, 10^4 and 10^5 messages.
std::vector<uint64_t> default_sizes();

// Largest size accepted: the generator writes at most 10,000 accounts.
inline constexpr uint64_t kMaxSize = 1'000'000;

// Reads the arguments after the program name: options, then sizes. Errors
// name the argument ("invalid size \"1e3x\": ...").
std::expected<BenchOptions, std::string> parse_bench_arguments(const std::vector<std::string>& args);

// The store shape of a size: sizes below 100 are one account; from 100 on a
// size is a multiple of 100 (checked by parse_bench_arguments), 100 messages
// an account.
StoreShape shape_of(uint64_t messages);

// Makes the results folder when missing and proves it writable by creating
// and removing a file in it. The error names the folder.
std::expected<void, std::string> check_results_folder(const std::filesystem::path& dir);

// The usage text printed after an argument error.
extern const char* const kBenchUsage;

}  // namespace bench
