#include <cstdlib>

#include <gtest/gtest.h>

#include "migrate/cli/cli.h"

namespace migrate::cli {
namespace {

std::variant<Cli, CliExit> parse(std::vector<std::string> args) { return parse_command_line(args); }

Cli parsed(std::vector<std::string> args) {
  auto r = parse(args);
  if (auto* exit = std::get_if<CliExit>(&r)) {
    ADD_FAILURE() << "refused: " << exit->text;
    return Cli{};
  }
  return std::get<Cli>(std::move(r));
}

CliExit refused(std::vector<std::string> args) {
  auto r = parse(args);
  if (!std::holds_alternative<CliExit>(r)) {
    ADD_FAILURE() << "accepted";
    return CliExit{};
  }
  return std::get<CliExit>(r);
}

class CliTest : public ::testing::Test {
 protected:
  void SetUp() override { unsetenv("TARNWICK_MIGRATE_STATE"); }
  void TearDown() override { unsetenv("TARNWICK_MIGRATE_STATE"); }
};

TEST_F(CliTest, VersionAndHelp) {
  auto v = refused({"--version"});
  EXPECT_EQ(v.status, 0);
  EXPECT_FALSE(v.to_stderr);
  EXPECT_EQ(v.text, "tarnwick-migrate 1.0.8\n");
  EXPECT_EQ(refused({"-V"}).status, 0);
  auto h = refused({"--help"});
  EXPECT_EQ(h.status, 0);
  EXPECT_TRUE(h.text.starts_with("Migrate a Tarnwick v0.16 deployment to v1.0\n"));
  EXPECT_NE(h.text.find("rollback  Copy a v1 store into a new, empty v0.16 store"), std::string::npos);
  auto run_help = refused({"help", "run"});
  EXPECT_EQ(run_help.status, 0);
  EXPECT_NE(run_help.text.find("Copy v0.16 into v1; incremental, resumable, and final with --final"),
            std::string::npos);
  EXPECT_NE(run_help.text.find("--batch-ops <BATCH_OPS>"), std::string::npos);
  EXPECT_NE(run_help.text.find("[default: 5242880]"), std::string::npos);
  EXPECT_EQ(run_help.text.find("--write-timeout"), std::string::npos);  // hidden
  EXPECT_EQ(run_help.text.find("--final-observation"), std::string::npos);
  EXPECT_EQ(refused({"run", "--help"}).text, run_help.text);
}

TEST_F(CliTest, UsageErrorsExitTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--log-level", "info"},
      {"run", "--version"},
      {"--bogus"},
      {"bogus"},
      {"status", "--state", "d", "--bogus"},
      {"status", "--state", "d", "extra"},
      {"status"},
      {"status", "--state", "d", "--state", "e"},
      {"status", "--state", "d", "--batch-ops", "1"},
      {"verify", "--source", "s", "--target", "t", "--state", "d", "--final-observation", "5"},
      {"rollback", "--source", "s", "--target", "t", "--state", "d", "--include", "mail"},
      {"--log-format", "JSON", "status", "--state", "d"},
      {"status", "--state", ""},
      {"status", "--state", "d", "--non-interactive"},
  };
  for (const auto& args : cases) {
    auto exit = refused(args);
    EXPECT_EQ(exit.status, 2) << testing::PrintToString(args);
    EXPECT_TRUE(exit.to_stderr);
  }
  EXPECT_TRUE(refused({}).text.starts_with("Migrate a Tarnwick"));  // empty command line shows the help
}

TEST_F(CliTest, ValueRefusalsQuoteTheReason) {
  const std::vector<std::string> run = {"run", "--source", "s", "--target", "t", "--state", "d"};
  auto with = [&](std::vector<std::string> extra) {
    auto args = run;
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  };
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {with({"--batch-ops", "1_000"}), "invalid digit found in string"},
      {with({"--batch-ops="}), "cannot parse integer from empty string"},
      {with({"--batch-bytes", "18446744073709551616"}), "number too large to fit in target type"},
      {with({"--retry-attempts=-1"}), "-1 is not in 0..=4294967295"},
      {with({"--max-ops-per-sec", "0"}), "number would be zero for non-zero type"},
      {with({"--path-map", "old=/new"}), "path map entries must be absolute paths: old=/new"},
      {with({"--target-path-map", "/old"}), "expected <from>=<to>, got /old"},
      {with({"--owner", ":1000"}), "invalid uid in :1000"},
      {{"verify", "--source", "s", "--target", "t", "--state", "d", "--sample=+300"}, "300 is not in 0..=255"},
      {{"--log-level", "INFO", "status", "--state", "d"}, "[possible values: error, warn, info, debug, trace]"},
      {{"status", "--state", "d", "--format", "Text"}, "[possible values: text, json]"},
  };
  for (const auto& [args, reason] : cases) {
    auto exit = refused(args);
    EXPECT_EQ(exit.status, 2) << reason;
    EXPECT_NE(exit.text.find(reason), std::string::npos) << exit.text;
  }
  EXPECT_NE(refused({"--log-level", "infp", "status", "--state", "d"}).text.find("a similar value exists: 'info'"),
            std::string::npos);
}

TEST_F(CliTest, GlobalOptionsAnywhere) {
  auto before = parsed({"--log-level", "debug", "status", "--state", "d"});
  auto after = parsed({"status", "--state", "d", "--log-level", "debug", "--log-format=json"});
  EXPECT_EQ(before.log_level, LogLevel::Debug);
  EXPECT_EQ(after.log_level, LogLevel::Debug);
  EXPECT_EQ(after.log_format, LogFormat::Json);
  auto plain = parsed({"status", "--state", "d"});
  EXPECT_EQ(plain.log_format, LogFormat::Auto);
  EXPECT_EQ(plain.log_level, LogLevel::Info);
  EXPECT_EQ(std::get<StatusArgs>(plain.command).format, StatusFormat::Text);
}

TEST_F(CliTest, RunRecord) {
  auto cli = parsed({"run", "--source", "s.json", "--target=t.json", "--state", "d", "--include", "mail,calendars",
                     "--include", "files", "--path-map", "/old/=/new/", "--path-map", "/a=/b", "--owner", "1000:1000",
                     "--final", "--final-observation", "5", "--concurrency", "0", "--write-timeout", "60"});
  const auto& run = std::get<RunArgs>(cli.command);
  EXPECT_EQ(run.source_args.source, "s.json");
  EXPECT_EQ(run.target, "t.json");
  EXPECT_EQ(run.categories.include, (std::vector<std::string>{"mail", "calendars", "files"}));
  EXPECT_EQ(run.source_args.path_map, (std::vector<PathMap>{{"/old", "/new"}, {"/a", "/b"}}));
  EXPECT_EQ(run.owner, (Owner{1000, 1000}));
  EXPECT_TRUE(run.final_run);
  EXPECT_FALSE(run.yes);
  EXPECT_EQ(run.final_observation, 5u);
  EXPECT_EQ(run.progress_interval, 15u);
  EXPECT_EQ(run.tuning.concurrency, 0u);
  EXPECT_EQ(run.tuning.write_timeout, 60u);
  EXPECT_EQ(std::string(command_name(cli.command)), "run");
}

TEST_F(CliTest, TuningDefaults) {
  auto cli = parsed({"rollback", "--source", "s", "--target", "t", "--state", "d"});
  const auto& t = std::get<RollbackArgs>(cli.command).tuning;
  EXPECT_EQ(t.batch_ops, 1000u);
  EXPECT_EQ(t.batch_bytes, 5242880u);
  EXPECT_EQ(t.account_split, 8u);
  EXPECT_EQ(t.fdb_txn_bytes, 2097152u);
  EXPECT_EQ(t.read_ahead, 2u);
  EXPECT_EQ(t.retry_attempts, 10u);
  EXPECT_EQ(t.retry_budget, 300u);
  EXPECT_EQ(t.write_timeout, 900u);
  EXPECT_FALSE(t.concurrency);
  EXPECT_FALSE(t.blob_concurrency);
  EXPECT_FALSE(t.max_ops_per_sec);
}

TEST_F(CliTest, Conflicts) {
  const std::vector<std::string> verify = {"verify", "--source", "s", "--target", "t", "--state", "d"};
  auto args = verify;
  args.insert(args.end(), {"--sample", "1", "--full"});
  auto exit = refused(args);
  EXPECT_NE(exit.text.find("'--sample <PERCENT>' cannot be used with '--full'"), std::string::npos) << exit.text;
  args = verify;
  args.push_back("--full");
  EXPECT_TRUE(std::get<VerifyArgs>(parsed(args).command).full);
  const std::vector<std::string> rollback = {"rollback", "--source", "s", "--target", "t", "--state", "d"};
  for (const char* one : {"--allow-shared-deletes", "--keep-v1-spam-model"}) {
    args = rollback;
    args.push_back(one);
    parsed(args);
  }
  args = rollback;
  args.insert(args.end(), {"--allow-shared-deletes", "--keep-v1-spam-model"});
  EXPECT_EQ(refused(args).status, 2);
}

TEST_F(CliTest, ReportValues) {
  auto cli = parsed({"report", "--state", "d", "--run=-5", "--account", "7", "--format", "csv", "--severity", ""});
  const auto& r = std::get<ReportArgs>(cli.command);
  EXPECT_EQ(r.run, -5);
  EXPECT_EQ(r.account, 7u);
  EXPECT_EQ(r.severity, "");
  EXPECT_FALSE(r.limit);
  EXPECT_EQ(r.format, ReportFormat::Csv);
}

TEST_F(CliTest, StateFromEnvironment) {
  setenv("TARNWICK_MIGRATE_STATE", "/from/env", 1);
  EXPECT_EQ(state_dir_of(parsed({"status"}).command), "/from/env");
  EXPECT_EQ(state_dir_of(parsed({"status", "--state", "/cli"}).command), "/cli");
}

TEST_F(CliTest, NonUtf8Values) {
  EXPECT_EQ(state_dir_of(parsed({"status", "--state", "d\xff"}).command), "d\xff");
  auto exit = refused({"report", "--state", "d", "--severity", "\xff"});
  EXPECT_NE(exit.text.find("invalid UTF-8"), std::string::npos);
  // A refused enumeration value is echoed with its undecodable bytes replaced.
  exit = refused({"status", "--state", "d", "--format", "t\xc3\xa9\xff"});
  EXPECT_NE(exit.text.find("invalid value 't\xc3\xa9\xef\xbf\xbd'"), std::string::npos) << exit.text;
}

TEST_F(CliTest, ReaderGuardsAgainstADefinitionThatDisagrees) {
  cli::Matches m;
  m.values["log_format"] = {"auto"};
  m.values["log_level"] = {"info"};
  EXPECT_EQ(Cli::from_parsed(m).error(), "a subcommand is required but one was not provided");
  m.subcommand = "migrate";
  m.sub = std::make_shared<cli::Matches>();
  EXPECT_EQ(Cli::from_parsed(m).error(), "the subcommand 'migrate' wasn't recognized");
  m.subcommand = "run";
  m.sub->values["source"] = {"s"};
  EXPECT_EQ(Cli::from_parsed(m).error(), "the following required argument was not provided: target");
  m.values.erase("log_level");
  EXPECT_EQ(Cli::from_parsed(m).error(), "the following required argument was not provided: log_level");
}

}  // namespace
}  // namespace migrate::cli
