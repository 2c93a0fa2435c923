// The typed command line of tarnwick-migrate: two global options and one
// record of arguments per subcommand. Cli::definition() declares the whole
// command line to the argument parser; Cli::from_parsed() reads the parse
// result into these records.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "migrate/cli/arg_parser.h"
#include "migrate/cli/owner.h"
#include "migrate/cli/path_map.h"

namespace migrate::cli {

enum class LogFormat : std::uint8_t { Auto = 0, Text = 1, Json = 2 };
enum class LogLevel : std::uint8_t { Error = 0, Warn = 1, Info = 2, Debug = 3, Trace = 4 };
enum class StatusFormat : std::uint8_t { Text = 0, Json = 1 };
enum class ReportFormat : std::uint8_t { Text = 0, Csv = 1, Json = 2 };

struct SourceArgs {
  std::filesystem::path source;
  std::vector<PathMap> path_map;
};

struct StateArgs {
  std::filesystem::path state;
};

struct TuningArgs {
  std::optional<std::uint64_t> concurrency;
  std::uint64_t batch_ops = 1000;
  std::uint64_t batch_bytes = 5242880;
  std::optional<std::uint64_t> blob_concurrency;
  std::uint64_t account_split = 8;
  std::uint64_t fdb_txn_bytes = 2097152;
  std::optional<std::uint32_t> max_ops_per_sec;  // never 0
  std::uint64_t read_ahead = 2;
  std::uint32_t retry_attempts = 10;
  std::uint64_t retry_budget = 300;   // seconds
  std::uint64_t write_timeout = 900;  // seconds
};

// Category names stay text here; the run command turns them into categories.
struct CategoryArgs {
  std::vector<std::string> include;
  std::vector<std::string> exclude;
};

struct PrepareArgs {
  SourceArgs source_args;
  StateArgs state_args;
  bool non_interactive = false;
};

struct RunArgs {
  SourceArgs source_args;
  std::filesystem::path target;
  std::vector<PathMap> target_path_map;
  StateArgs state_args;
  TuningArgs tuning;
  CategoryArgs categories;
  std::optional<Owner> owner;
  bool final_run = false;
  bool yes = false;
  bool allow_errors = false;
  bool force_after_final = false;
  bool verify_full = false;
  bool allow_mass_removal = false;
  std::uint64_t final_observation = 30;
  std::uint64_t progress_interval = 15;
};

struct VerifyArgs {
  SourceArgs source_args;
  std::filesystem::path target;
  std::vector<PathMap> target_path_map;
  StateArgs state_args;
  std::uint8_t sample = 1;
  bool full = false;
  TuningArgs tuning;
  std::uint64_t progress_interval = 15;
};

struct StatusArgs {
  StateArgs state_args;
  StatusFormat format = StatusFormat::Text;
};

struct ReportArgs {
  StateArgs state_args;
  std::optional<std::int64_t> run;
  std::optional<std::string> severity;
  std::optional<std::string> category;
  std::optional<std::uint32_t> account;
  std::optional<std::uint64_t> limit;
  ReportFormat format = ReportFormat::Text;
};

struct RollbackArgs {
  SourceArgs source_args;
  std::filesystem::path target;
  StateArgs state_args;
  std::optional<std::filesystem::path> forward_state;
  TuningArgs tuning;
  std::optional<Owner> owner;
  bool allow_shared_deletes = false;
  bool keep_v1_spam_model = false;
  bool yes = false;
  bool allow_errors = false;
  bool allow_mass_removal = false;
  bool verify_full = false;
  std::uint64_t final_observation = 30;
  std::uint64_t progress_interval = 15;
};

// The chosen subcommand with its record; the alternatives are in the order
// prepare, run, verify, status, report, rollback.
using CliCommand = std::variant<PrepareArgs, RunArgs, VerifyArgs, StatusArgs, ReportArgs, RollbackArgs>;

// The subcommand's name ("prepare", "run", ...), also used in log file names.
const char* command_name(const CliCommand& command);

// The --state directory of any subcommand.
const std::filesystem::path& state_dir_of(const CliCommand& command);

struct Cli {
  LogFormat log_format = LogFormat::Auto;
  LogLevel log_level = LogLevel::Info;
  CliCommand command;

  // The parser definition of the whole command line. Reads the environment
  // variable of --state at the moment it is built.
  static CommandSpec definition();

  // Reads a successful parse into the typed records. The error is the
  // reader's message; it only happens when definition and records disagree.
  static std::expected<Cli, std::string> from_parsed(const Matches& matches);
};

// What parsing the process arguments came to: a Cli, or text to print and the
// exit status to end with (help and version: standard output and 0; usage
// errors: standard error and 2).
struct CliExit {
  std::string text;
  bool to_stderr = false;
  int status = 0;
};
std::variant<Cli, CliExit> parse_command_line(const std::vector<std::string>& argv);

}  // namespace migrate::cli
