// The declaration of the whole command line: the top-level command with its
// global options and the six subcommands with their records' options.
#include <cstdlib>

#include "migrate/cli/cli.h"
#include "migrate/cli/number_parsers.h"

namespace migrate::cli {
namespace {


constexpr const char* kStateEnv = "TARNWICK_MIGRATE_STATE";

constexpr const char* kCategoryHelp =
    "data categories, comma separated: settings, principals, mail, calendars, contacts, files, sieve, "
    "identities, push_subscriptions, spam_samples, reports (received DMARC, TLS and ARF reports), archive, "
    "spam_model, queue (queued messages and the outbound DMARC and TLS report aggregation, final run only), "
    "tasks (final run only), telemetry";
constexpr const char* kProgressHelp = "Seconds between progress lines; 0 disables them";
constexpr const char* kOwnerHelp = "Owner of the files and directories created for the target";
constexpr const char* kTargetPathMapHelp =
    "Rewrites a path prefix in the target configuration and registry, for paths that differ on this host; may "
    "be repeated";

template <class Parse>
ValueCheck check_with(Parse parse) {
  return [parse](std::string_view text) -> std::optional<std::string> {
    auto value = parse(text);
    if (value) return std::nullopt;
    return value.error();
  };
}

OptionSpec flag(std::string name, std::string id, std::string help) {
  OptionSpec o;
  o.long_name = std::move(name);
  o.id = std::move(id);
  o.help = std::move(help);
  return o;
}

OptionSpec value(std::string name, std::string id, std::string value_name, ValueKind kind, std::string help) {
  OptionSpec o = flag(std::move(name), std::move(id), std::move(help));
  o.value_name = std::move(value_name);
  o.kind = kind;
  return o;
}

OptionSpec checked(std::string name, std::string id, std::string value_name, ValueCheck check,
                   std::optional<std::string> default_text, std::string help) {
  OptionSpec o = value(std::move(name), std::move(id), std::move(value_name), ValueKind::Checked, std::move(help));
  o.check = std::move(check);
  o.default_text = std::move(default_text);
  return o;
}

OptionSpec required_path(std::string name, std::string id, std::string value_name, std::string help) {
  OptionSpec o = value(std::move(name), std::move(id), std::move(value_name), ValueKind::Path, std::move(help));
  o.required = true;
  return o;
}

OptionSpec enumeration(std::string name, std::string id, std::string value_name, std::vector<std::string> names,
                       std::string default_text, std::string help) {
  OptionSpec o = value(std::move(name), std::move(id), std::move(value_name), ValueKind::Enum, std::move(help));
  o.possible_values = std::move(names);
  o.default_text = std::move(default_text);
  return o;
}

OptionSpec path_map_option(std::string name, std::string id, std::string help) {
  OptionSpec o = checked(std::move(name), std::move(id), "FROM=TO", check_with(parse_path_map), std::nullopt,
                         std::move(help));
  o.repeatable = true;
  return o;
}

OptionSpec seconds(std::string name, std::string id, std::string default_text, std::string help) {
  return checked(std::move(name), std::move(id), "SECONDS", check_with(parse_u64), std::move(default_text),
                 std::move(help));
}

OptionSpec hidden(OptionSpec o) {
  o.hidden = true;
  return o;
}

void add_source_args(std::vector<OptionSpec>& out) {
  out.push_back(required_path("source", "source", "CONFIG",
                              "Configuration file (config.json) that defines the source data store"));
  out.push_back(path_map_option("path-map", "path_map",
                                "Rewrites a path prefix in the source configuration and registry, for paths that "
                                "differ on this host; may be repeated"));
}

void add_state_args(std::vector<OptionSpec>& out) {
  OptionSpec o = required_path("state", "state", "DIR",
                               "State directory of this migration (or rollback); created by the first command and "
                               "reused by every later one");
  o.env = kStateEnv;
  if (const char* v = std::getenv(kStateEnv)) o.env_value = v;
  out.push_back(std::move(o));
}

void add_tuning_args(std::vector<OptionSpec>& out) {
  const auto count = check_with(parse_u64);
  out.push_back(checked("concurrency", "concurrency", "CONCURRENCY", count, std::nullopt,
                        "Number of write slots: the maximum number of accounts copied at once and of batches in "
                        "flight (default 4 per CPU)"));
  out.push_back(
      checked("batch-ops", "batch_ops", "BATCH_OPS", count, "1000", "Maximum operations per target transaction"));
  out.push_back(checked("batch-bytes", "batch_bytes", "BATCH_BYTES", count, "5242880",
                        "Maximum bytes per target transaction"));
  out.push_back(checked("blob-concurrency", "blob_concurrency", "BLOB_CONCURRENCY", count, std::nullopt,
                        "Number of blobs copied in parallel when blobs are copied (default: the number of write "
                        "slots, at least 16)"));
  out.push_back(checked("account-split", "account_split", "ACCOUNT_SPLIT", count, "8",
                        "Maximum write slots one account may use at once for its emails; idle slots go to the "
                        "largest accounts (1 copies every account with one writer)"));
  out.push_back(checked("fdb-txn-bytes", "fdb_txn_bytes", "FDB_TXN_BYTES", count, "2097152",
                        "Maximum bytes per FoundationDB transaction"));
  out.push_back(checked("max-ops-per-sec", "max_ops_per_sec", "MAX_OPS_PER_SEC", check_with(parse_nonzero_u32),
                        std::nullopt, "Global rate limit on source reads, to protect a live v0.16 server"));
  out.push_back(checked("read-ahead", "read_ahead", "READ_AHEAD", count, "2",
                        "Number of batches read ahead of the writes for each account"));
  out.push_back(checked("retry-attempts", "retry_attempts", "RETRY_ATTEMPTS", check_with(parse_ranged_u32), "10",
                        "Maximum attempts for each batch on transient errors"));
  out.push_back(seconds("retry-budget", "retry_budget", "300", "Maximum time spent retrying one batch"));
  out.push_back(hidden(seconds("write-timeout", "write_timeout", "900",
                               "Minimum time one batch write may take before it fails as stuck; larger batches get "
                               "at least 1 second per MB")));
}

void add_category_args(std::vector<OptionSpec>& out) {
  for (const char* name : {"include", "exclude"}) {
    OptionSpec o = value(name, name, "CATEGORY", ValueKind::Text, kCategoryHelp);
    o.repeatable = true;
    o.split_commas = true;
    out.push_back(std::move(o));
  }
}

OptionSpec owner_option() {
  return checked("owner", "owner", "UID:GID", check_with(parse_owner), std::nullopt, kOwnerHelp);
}

CommandSpec prepare_command() {
  CommandSpec c{"prepare", "Review the v0.16 settings interactively and record the answers", "", {}, {}};
  add_source_args(c.options);
  add_state_args(c.options);
  c.options.push_back(flag("non-interactive", "non_interactive",
                           "Validate the existing answers.toml without asking; exits with status 1 while "
                           "questions remain"));
  return c;
}

CommandSpec run_command() {
  CommandSpec c{"run", "Copy v0.16 into v1; incremental, resumable, and final with --final", "", {}, {}};
  add_source_args(c.options);
  c.options.push_back(required_path("target", "target", "CONFIG",
                                    "Configuration file (config.json) that defines the new, empty v1 data store"));
  c.options.push_back(path_map_option("target-path-map", "target_path_map", kTargetPathMapHelp));
  add_state_args(c.options);
  add_tuning_args(c.options);
  add_category_args(c.options);
  c.options.push_back(owner_option());
  c.options.push_back(flag("final", "final_run",
                           "Final run: v0.16 must be stopped; copies the last changes and the final-run "
                           "categories, finalizes and verifies the target"));
  c.options.push_back(
      flag("yes", "yes", "Confirm in advance that every v0.16 node is stopped (needed without a terminal)"));
  c.options.push_back(
      flag("allow-errors", "allow_errors", "Finalize even with reported errors, accepting them as losses"));
  c.options.push_back(flag("force-after-final", "force_after_final",
                           "Run again after the migration was marked done; only while v1 has not served users"));
  c.options.push_back(
      flag("verify-full", "verify_full", "Verify every account after the final run instead of a sample"));
  c.options.push_back(
      flag("allow-mass-removal", "allow_mass_removal", "Apply removals held by the mass-removal guard"));
  c.options.push_back(hidden(seconds("final-observation", "final_observation", "30", "")));
  c.options.push_back(seconds("progress-interval", "progress_interval", "15", kProgressHelp));
  return c;
}

CommandSpec verify_command() {
  CommandSpec c{"verify", "Compare the v0.16 and v1 stores", "", {}, {}};
  add_source_args(c.options);
  c.options.push_back(
      required_path("target", "target", "CONFIG", "Configuration file (config.json) of the v1 data store"));
  c.options.push_back(path_map_option("target-path-map", "target_path_map", kTargetPathMapHelp));
  add_state_args(c.options);
  OptionSpec sample = checked("sample", "sample", "PERCENT", check_with(parse_ranged_u8), "1",
                              "Percentage of accounts to check, plus every account changed since the last run (at "
                              "least 16 accounts)");
  sample.conflicts = {"full"};
  c.options.push_back(std::move(sample));
  OptionSpec full = flag("full", "full", "Check every account and every change log row");
  full.conflicts = {"sample"};
  c.options.push_back(std::move(full));
  add_tuning_args(c.options);
  c.options.push_back(seconds("progress-interval", "progress_interval", "15", kProgressHelp));
  return c;
}

CommandSpec status_command() {
  CommandSpec c{"status", "Show the progress of the migration", "", {}, {}};
  add_state_args(c.options);
  c.options.push_back(enumeration("format", "format", "FORMAT", {"text", "json"}, "text", "Output format"));
  return c;
}

CommandSpec report_command() {
  CommandSpec c{"report", "List dropped, changed and failed items and verification results", "", {}, {}};
  add_state_args(c.options);
  c.options.push_back(checked("run", "run", "RUN", check_with(parse_i64), std::nullopt, "Only rows of this run"));
  c.options.push_back(value("severity", "severity", "SEVERITY", ValueKind::Text,
                            "Only rows of this severity: info, warning, error or verify"));
  c.options.push_back(value("category", "category", "CATEGORY", ValueKind::Text,
                            "Only rows of this kind: dropped, changed, truncated, clamped, skipped, failed or "
                            "mismatch"));
  c.options.push_back(checked("account", "account", "ACCOUNT", check_with(parse_ranged_u32), std::nullopt,
                              "Only rows of this account id"));
  c.options.push_back(
      checked("limit", "limit", "LIMIT", check_with(parse_u64), std::nullopt, "Maximum number of rows"));
  c.options.push_back(
      enumeration("format", "format", "FORMAT", {"text", "csv", "json"}, "text", "Output format"));
  return c;
}

CommandSpec rollback_command() {
  CommandSpec c{"rollback", "Copy a v1 store into a new, empty v0.16 store", "", {}, {}};
  add_source_args(c.options);
  c.options.push_back(required_path("target", "target", "CONFIG",
                                    "Configuration file (config.json) of the new, empty v0.16 data store"));
  add_state_args(c.options);
  c.options.push_back(value("forward-state", "forward_state", "DIR", ValueKind::Path,
                            "State directory of the forward migration, used to restore the original v0.16 "
                            "settings"));
  add_tuning_args(c.options);
  c.options.push_back(owner_option());
  OptionSpec shared = flag("allow-shared-deletes", "allow_shared_deletes",
                           "Allow changes to services shared with v1, including writing the v0.16 spam models back "
                           "into a shared blob store");
  shared.conflicts = {"keep_v1_spam_model"};
  c.options.push_back(std::move(shared));
  OptionSpec keep = flag("keep-v1-spam-model", "keep_v1_spam_model",
                         "Leave v1's spam models in a shared blob store; v0.16 cannot load them until both keys "
                         "are deleted");
  keep.conflicts = {"allow_shared_deletes"};
  c.options.push_back(std::move(keep));
  c.options.push_back(
      flag("yes", "yes", "Confirm in advance that every v1 node is stopped (needed without a terminal)"));
  c.options.push_back(flag("allow-errors", "allow_errors",
                           "Complete the rollback even with reported errors, accepting them as losses"));
  c.options.push_back(
      flag("allow-mass-removal", "allow_mass_removal", "Apply removals held by the mass-removal guard"));
  c.options.push_back(flag("verify-full", "verify_full", "Verify every account at the end instead of a sample"));
  c.options.push_back(hidden(seconds("final-observation", "final_observation", "30", "")));
  c.options.push_back(seconds("progress-interval", "progress_interval", "15", kProgressHelp));
  return c;
}

}  // namespace

CommandSpec Cli::definition() {
  CommandSpec root;
  root.name = "tarnwick-migrate";
  root.version = "1.0.8";
  root.about = "Migrate a Tarnwick v0.16 deployment to v1.0";
  OptionSpec format = enumeration("log-format", "log_format", "LOG_FORMAT", {"auto", "text", "json"}, "auto",
                                  "Log format: auto (text on a terminal, JSON lines otherwise), text or json");
  format.global = true;
  OptionSpec level = enumeration("log-level", "log_level", "LOG_LEVEL", {"error", "warn", "info", "debug", "trace"},
                                 "info", "Minimum level of the log messages");
  level.global = true;
  root.options = {std::move(format), std::move(level)};
  root.subcommands = {prepare_command(), run_command(),    verify_command(),
                      status_command(),  report_command(), rollback_command()};
  return root;
}

}  // namespace migrate::cli
