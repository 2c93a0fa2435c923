// The fixture of the whole-migration tests: a small version 0.16 sample store
// made by the sample-store generator, the definition of a new version 1 target
// (an SQLite file unless the test names another store) and a state folder, all
// in a temporary folder, with helpers that run tarnwick-migrate there and read
// its run summaries. Every command run through `tool` must leave the source's
// files byte for byte as they were.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/run_binary.h"
#include "platform/hash/blake3.h"
#include "platform/json/json.h"
#include "support/temp_dir.h"

namespace migrate::e2e {

inline std::filesystem::path sample_store_path() {
  if (const char* build = std::getenv("TW_BUILD_DIR"); build != nullptr && *build != '\0') {
    return std::filesystem::path(build) / "src/sample_store/tarnwick-sample-store";
  }
  return TW_SAMPLE_STORE_BINARY;
}

// The data categories the migration leaves out until their copies exist.
inline constexpr const char* kLeftOut = "queue,tasks,telemetry";

// Answers that leave no question open: every category, the recommended
// policy for changed defaults.
inline constexpr const char* kAnswers = R"(version = 1

[global.categories]
include = ["settings", "principals", "mail", "calendars", "contacts", "files", "sieve", "identities",
           "push_subscriptions", "spam_samples", "reports", "archive", "spam_model", "queue", "tasks", "telemetry"]

[global.changed_defaults]
policy = "recommended"
overrides = {}
)";

inline std::string migration_file_text(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline unsigned migration_file_mode(const std::filesystem::path& p) {
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

// Every regular file of a folder with the hash of its bytes.
inline std::map<std::string, platform::hash::Blake3Digest> folder_checksums(const std::filesystem::path& dir) {
  std::map<std::string, platform::hash::Blake3Digest> sums;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    if (e.is_regular_file()) sums[e.path().filename().string()] = platform::hash::blake3(migration_file_text(e.path()));
  }
  return sums;
}

// "run N: STATUS (STATS)" of a run's summary.
struct RunSummary {
  std::string status;
  platform::json::Json stats;
};

inline std::optional<RunSummary> run_summary_of(const std::string& out) {
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("run ")) continue;
    const auto colon = line.find(": ");
    const auto open = line.find(" (", colon);
    if (colon == std::string::npos || open == std::string::npos || !line.ends_with(")")) continue;
    auto stats = platform::json::parse(std::string_view(line).substr(open + 2, line.size() - open - 3));
    if (!stats) return std::nullopt;
    return RunSummary{line.substr(colon + 2, open - colon - 2), std::move(*stats)};
  }
  return std::nullopt;
}

inline std::uint64_t stat_of(const RunSummary& s, const char* name) {
  const platform::json::Json* v = platform::json::find(s.stats, name);
  return v != nullptr && v->is_number_unsigned() ? v->get<std::uint64_t>() : UINT64_MAX;
}

// A sample store, the target's definition and a prepared state folder in a
// temporary folder; `tool` runs tarnwick-migrate there and checks that it
// leaves the source's files as they were.
class Migration : public ::testing::Test {
 protected:
  void SetUp() override {
    sample_ = dir_ / "sample";
    state_ = dir_ / "state";
    target_store_ = dir_ / "target" / "v1.sqlite";
    std::filesystem::create_directories(target_store_.parent_path());
    std::vector<std::string> args = {"--out",      sample_.string(), "--seed",     "63", "--accounts", "2",
                                     "--messages", "4",              "--calendars", "1",  "--events",   "3",
                                     "--address-books", "1",         "--contacts",  "3",  "--sieve",    "2"};
    for (auto& extra : extra_sample_args()) args.push_back(std::move(extra));
    auto made = generate(args);
    ASSERT_EQ(made.status, 0) << made.err;
    ASSERT_TRUE(std::filesystem::is_regular_file(source_));
    std::ofstream(config_) << target_definition().dump() << "\n";
  }

  // The definition of the version 1 target: by default a new SQLite file
  // at `target_store_`.
  virtual platform::json::Json target_definition() {
    return platform::json::Json{{"@type", "Sqlite"}, {"path", target_store_.string()}};
  }

  // Further arguments of the sample generator (a folder to --import).
  virtual std::vector<std::string> extra_sample_args() { return {}; }

  RunResult generate(std::vector<std::string> args) {
    return run_program(sample_store_path(), args, RunOptions().in(dir_.path()).within(std::chrono::seconds(120)));
  }

  void write_answers(const std::filesystem::path& state) {
    std::filesystem::create_directories(state);
    std::filesystem::permissions(state, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
    std::ofstream(state / "answers.toml") << kAnswers;
  }

  // The step every migration starts with: the answers written into the
  // state folder, then prepare.
  RunResult prepare() {
    write_answers(state_);
    return tool({"prepare", "--non-interactive", "--source", source_.string(), "--state", state_.string()});
  }

  // Runs tarnwick-migrate with `args`, with the variables of `env` set.
  RunResult tool(const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {}) {
    const auto before = folder_checksums(sample_);
    RunOptions options = RunOptions()
                             .in(dir_.path())
                             .with_env("TARNWICK_MIGRATE_STATE", std::nullopt)
                             .with_env("TW_FAULT_POINT", std::nullopt)
                             .within(std::chrono::seconds(300));
    for (const auto& [name, value] : env) options.with_env(name, value);
    auto r = run_binary(args, options);
    EXPECT_EQ(folder_checksums(sample_), before) << "the source changed during " << ::testing::PrintToString(args);
    return r;
  }

  std::vector<std::string> run_args(const std::filesystem::path& state, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"run",   "--source", source_.string(), "--target", config_.string(),
                                     "--state", state.string(), "--exclude", kLeftOut};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  }

  std::vector<std::string> verify_full_args() {
    return {"verify", "--full", "--source", source_.string(), "--target", config_.string(), "--state",
            state_.string()};
  }

  tw::testing::TempDir dir_;
  std::filesystem::path sample_;
  std::filesystem::path state_;
  std::filesystem::path target_store_;
  std::filesystem::path source_ = dir_ / "sample" / "source.json";
  std::filesystem::path config_ = dir_ / "config.json";
};

}  // namespace migrate::e2e
