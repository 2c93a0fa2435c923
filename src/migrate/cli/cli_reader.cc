// Reads a successful parse into the typed records of the command line, field
// by field in declaration order, and runs the whole parse for start-up.
#include <fmt/format.h>

#include "migrate/cli/cli.h"
#include "migrate/cli/number_parsers.h"
#include "platform/try.h"

namespace migrate::cli {
namespace {

using Error = std::string;

std::string missing(const std::string& id) {
  return fmt::format("the following required argument was not provided: {}", id);
}

// Reads the record fields out of one Matches; every getter fails with the
// reader's required-argument message when a non-optional value is absent.
class Reader {
 public:
  explicit Reader(const Matches& m) : m_(m) {}

  std::expected<std::string, Error> one(const std::string& id) const {
    const auto* values = m_.find(id);
    if (values == nullptr || values->empty()) return std::unexpected(missing(id));
    return values->back();
  }

  std::optional<std::string> maybe(const std::string& id) const {
    const auto* values = m_.find(id);
    if (values == nullptr || values->empty()) return std::nullopt;
    return values->back();
  }

  std::vector<std::string> all(const std::string& id) const {
    const auto* values = m_.find(id);
    return values == nullptr ? std::vector<std::string>{} : *values;
  }

  bool flag(const std::string& id) const { return m_.flag(id); }

  template <class Parse>
  auto typed(const std::string& id, Parse parse) const
      -> std::expected<typename decltype(parse(std::string_view{}))::value_type, Error> {
    auto text = one(id);
    if (!text) return std::unexpected(text.error());
    auto value = parse(*text);
    if (!value) return std::unexpected(fmt::format("invalid value '{}' for {}: {}", *text, id, value.error()));
    return *value;
  }

  template <class Parse>
  auto optional(const std::string& id, Parse parse) const
      -> std::expected<std::optional<typename decltype(parse(std::string_view{}))::value_type>, Error> {
    if (!maybe(id)) return std::nullopt;
    auto value = typed(id, parse);
    if (!value) return std::unexpected(value.error());
    return std::optional(*value);
  }

  std::expected<std::vector<PathMap>, Error> path_maps(const std::string& id) const {
    std::vector<PathMap> out;
    for (const auto& text : all(id)) {
      auto pm = parse_path_map(text);
      if (!pm) return std::unexpected(pm.error());
      out.push_back(std::move(*pm));
    }
    return out;
  }

 private:
  const Matches& m_;
};


template <class E>
std::expected<E, Error> enum_value(const Reader& r, const std::string& id, std::initializer_list<const char*> names) {
  auto text = r.one(id);
  if (!text) return std::unexpected(text.error());
  int index = 0;
  for (const char* name : names) {
    if (*text == name) return static_cast<E>(index);
    ++index;
  }
  return std::unexpected(fmt::format("invalid value '{}' for {}", *text, id));
}

std::expected<SourceArgs, Error> read_source(const Reader& r) {
  SourceArgs a;
  TW_TRY(a.source, r.one("source"));
  TW_TRY(a.path_map, r.path_maps("path_map"));
  return a;
}

std::expected<StateArgs, Error> read_state(const Reader& r) {
  StateArgs a;
  TW_TRY(a.state, r.one("state"));
  return a;
}

std::expected<TuningArgs, Error> read_tuning(const Reader& r) {
  TuningArgs t;
  TW_TRY(t.concurrency, r.optional("concurrency", parse_u64));
  TW_TRY(t.batch_ops, r.typed("batch_ops", parse_u64));
  TW_TRY(t.batch_bytes, r.typed("batch_bytes", parse_u64));
  TW_TRY(t.blob_concurrency, r.optional("blob_concurrency", parse_u64));
  TW_TRY(t.account_split, r.typed("account_split", parse_u64));
  TW_TRY(t.fdb_txn_bytes, r.typed("fdb_txn_bytes", parse_u64));
  TW_TRY(t.max_ops_per_sec, r.optional("max_ops_per_sec", parse_nonzero_u32));
  TW_TRY(t.read_ahead, r.typed("read_ahead", parse_u64));
  TW_TRY(t.retry_attempts, r.typed("retry_attempts", parse_ranged_u32));
  TW_TRY(t.retry_budget, r.typed("retry_budget", parse_u64));
  TW_TRY(t.write_timeout, r.typed("write_timeout", parse_u64));
  return t;
}

std::expected<std::optional<Owner>, Error> read_owner(const Reader& r) { return r.optional("owner", parse_owner); }

std::expected<CliCommand, Error> read_prepare(const Reader& r) {
  PrepareArgs a;
  TW_TRY(a.source_args, read_source(r));
  TW_TRY(a.state_args, read_state(r));
  a.non_interactive = r.flag("non_interactive");
  return a;
}

std::expected<CliCommand, Error> read_run(const Reader& r) {
  RunArgs a;
  TW_TRY(a.source_args, read_source(r));
  TW_TRY(a.target, r.one("target"));
  TW_TRY(a.target_path_map, r.path_maps("target_path_map"));
  TW_TRY(a.state_args, read_state(r));
  TW_TRY(a.tuning, read_tuning(r));
  a.categories.include = r.all("include");
  a.categories.exclude = r.all("exclude");
  TW_TRY(a.owner, read_owner(r));
  a.final_run = r.flag("final_run");
  a.yes = r.flag("yes");
  a.allow_errors = r.flag("allow_errors");
  a.force_after_final = r.flag("force_after_final");
  a.verify_full = r.flag("verify_full");
  a.allow_mass_removal = r.flag("allow_mass_removal");
  TW_TRY(a.final_observation, r.typed("final_observation", parse_u64));
  TW_TRY(a.progress_interval, r.typed("progress_interval", parse_u64));
  return a;
}

std::expected<CliCommand, Error> read_verify(const Reader& r) {
  VerifyArgs a;
  TW_TRY(a.source_args, read_source(r));
  TW_TRY(a.target, r.one("target"));
  TW_TRY(a.target_path_map, r.path_maps("target_path_map"));
  TW_TRY(a.state_args, read_state(r));
  TW_TRY(a.sample, r.typed("sample", parse_ranged_u8));
  a.full = r.flag("full");
  TW_TRY(a.tuning, read_tuning(r));
  TW_TRY(a.progress_interval, r.typed("progress_interval", parse_u64));
  return a;
}

std::expected<CliCommand, Error> read_status(const Reader& r) {
  StatusArgs a;
  TW_TRY(a.state_args, read_state(r));
  TW_TRY(a.format, enum_value<StatusFormat>(r, "format", {"text", "json"}));
  return a;
}

std::expected<CliCommand, Error> read_report(const Reader& r) {
  ReportArgs a;
  TW_TRY(a.state_args, read_state(r));
  TW_TRY(a.run, r.optional("run", parse_i64));
  a.severity = r.maybe("severity");
  a.category = r.maybe("category");
  TW_TRY(a.account, r.optional("account", parse_ranged_u32));
  TW_TRY(a.limit, r.optional("limit", parse_u64));
  TW_TRY(a.format, enum_value<ReportFormat>(r, "format", {"text", "csv", "json"}));
  return a;
}

std::expected<CliCommand, Error> read_rollback(const Reader& r) {
  RollbackArgs a;
  TW_TRY(a.source_args, read_source(r));
  TW_TRY(a.target, r.one("target"));
  TW_TRY(a.state_args, read_state(r));
  if (auto dir = r.maybe("forward_state")) a.forward_state = std::filesystem::path(*dir);
  TW_TRY(a.tuning, read_tuning(r));
  TW_TRY(a.owner, read_owner(r));
  a.allow_shared_deletes = r.flag("allow_shared_deletes");
  a.keep_v1_spam_model = r.flag("keep_v1_spam_model");
  a.yes = r.flag("yes");
  a.allow_errors = r.flag("allow_errors");
  a.allow_mass_removal = r.flag("allow_mass_removal");
  a.verify_full = r.flag("verify_full");
  TW_TRY(a.final_observation, r.typed("final_observation", parse_u64));
  TW_TRY(a.progress_interval, r.typed("progress_interval", parse_u64));
  return a;
}

std::expected<CliCommand, Error> read_command(const std::string& name, const Matches* sub) {
  if (name.empty() || sub == nullptr) {
    return std::unexpected(std::string("a subcommand is required but one was not provided"));
  }
  const Reader r(*sub);
  if (name == "prepare") return read_prepare(r);
  if (name == "run") return read_run(r);
  if (name == "verify") return read_verify(r);
  if (name == "status") return read_status(r);
  if (name == "report") return read_report(r);
  if (name == "rollback") return read_rollback(r);
  return std::unexpected(fmt::format("the subcommand '{}' wasn't recognized", name));
}

}  // namespace

std::expected<Cli, std::string> Cli::from_parsed(const Matches& matches) {
  const Reader r(matches);
  Cli cli;
  TW_TRY(cli.log_format, enum_value<LogFormat>(r, "log_format", {"auto", "text", "json"}));
  TW_TRY(cli.log_level, enum_value<LogLevel>(r, "log_level", {"error", "warn", "info", "debug", "trace"}));
  TW_TRY(cli.command, read_command(matches.subcommand, matches.sub.get()));
  return cli;
}

const char* command_name(const CliCommand& command) {
  static constexpr const char* kNames[] = {"prepare", "run", "verify", "status", "report", "rollback"};
  return kNames[command.index()];
}

const std::filesystem::path& state_dir_of(const CliCommand& command) {
  return std::visit([](const auto& args) -> const std::filesystem::path& { return args.state_args.state; },
                    command);
}

std::variant<Cli, CliExit> parse_command_line(const std::vector<std::string>& argv) {
  const CommandSpec definition = Cli::definition();
  const ParseResult parsed = parse(definition, argv);
  if (!parsed.matches) return CliExit{parsed.exit.text, parsed.exit.to_stderr, parsed.exit.status};
  auto cli = Cli::from_parsed(*parsed.matches);
  if (!cli) {
    // A reader error is rendered against a freshly built definition.
    const CommandSpec fresh = Cli::definition();
    return CliExit{render_error(fresh, nullptr, cli.error(), false), true, 2};
  }
  return std::move(*cli);
}

}  // namespace migrate::cli
