// The run and verify drivers in-process, with doubles for the components
// still to come, over real SQLite stores and a real state directory.
#include "migrate/commands/drivers.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "migrate/commands/final_report.h"
#include "platform/log/capture_sink.h"
#include "platform/log/log.h"
#include "state/lock.h"
#include "state/sqlite/state_db.h"
#include "support/temp_dir.h"
#include "v016/registry/schema.h"
#include "v016/store/registry/registry.h"
#include "v016/store/sqlite/sqlite_store.h"
#include "v016/store/store.h"
#include "support/sqlite_store.h"
#include "v1/registry/object.h"
#include "v1/registry/schema/blob_store.h"
#include "v1/store/registry/keys.h"
#include "v1/store/sqlite/sqlite_store.h"
#include "v1/store/store.h"
#include "v1/store/write_batch.h"

namespace migrate::commands {
namespace {
namespace fs = std::filesystem;
using adapters::TargetClaim;

// A closed version 0.16 SQLite store recording schema version 6, with a
// file-system blob store at `blobs` when one is given.
void make_v016_store(const fs::path& db, std::optional<std::string> blobs = std::nullopt) {
  auto writer = tw::testing::open_sqlite_with_tables<v016::store::sqlite::SqliteStore>(db);
  ASSERT_TRUE(writer);
  const v016::store::Store store(writer);
  v016::store::WriteBatch batch;
  batch.set(v016::store::ValueClass::Any{'p', {0}}, v016::store::Bytes{0, 0, 0, 6});
  ASSERT_TRUE(store.commit(batch));
  if (blobs) {
    v016::registry::schema::BlobStore settings;
    settings.variant = v016::registry::schema::BlobStore::kFileSystem;
    settings.fileSystem.path = *blobs;
    auto written = v016::store::Registry(store).write(
        v016::store::RegistryWrite::Insert{v016::registry::Object::from(settings), std::nullopt});
    ASSERT_TRUE(written) << written.error().to_string();
  }
  writer.reset();
  std::error_code ec;
  fs::remove(db.string() + "-wal", ec);
  fs::remove(db.string() + "-shm", ec);
}

RunOutcome outcome_of(std::int64_t run_id, state::RunStatus status, std::uint64_t failed_objects = 0,
                      std::optional<std::string> error = std::nullopt,
                      std::optional<RunOutcome::Verification> verification = std::nullopt) {
  RunOutcome out;
  out.run_id = run_id;
  out.status = status;
  out.failed_objects = failed_objects;
  out.error = std::move(error);
  out.verification = verification;
  return out;
}

void write(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }

std::string sqlite_definition(const fs::path& db) { return R"({"@type":"Sqlite","path":")" + db.string() + R"("})"; }

// Answers, engine and confirmation succeed; the target opener and the run
// loop record what they were given.
class Doubles : public DriverComponents {
 public:
  std::expected<prepare::Answers, CommandError> require_answers(const fs::path&) const override {
    return prepare::Answers{};
  }
  std::expected<void, CommandError> check_answers_edition(const prepare::Answers&) const override { return {}; }
  std::expected<std::shared_ptr<mapping::Engine>, CommandError> build_mapping_engine(
      const prepare::Answers&) const override {
    return nullptr;
  }
  std::expected<bool, std::string> holds_v1_store(const fs::path&, const stores::PathMap&) const override {
    return holds_v1;
  }
  std::expected<std::shared_ptr<model::Target>, std::string> open(const fs::path&, const stores::PathMap&,
                                                                  const std::optional<TargetClaim>& c) const override {
    ++target_opens;
    claim = c;
    return nullptr;
  }
  std::expected<RunOutcome, CommandError> run_loop(RunRequest request) const override {
    ++runs;
    mode = request.settings.mode;
    if (mark_done) {
      EXPECT_TRUE(request.db->set_meta(state::MetaKey::FinalDone, "1700000000").await_reply());
    }
    return outcome;
  }
  void print(const std::string& text) const override { printed += text; }

  bool holds_v1 = false;
  bool mark_done = false;
  RunOutcome outcome = outcome_of(3, state::RunStatus::Ok);
  mutable int target_opens = 0;
  mutable int runs = 0;
  mutable std::optional<TargetClaim> claim;
  mutable state::RunMode mode = state::RunMode::Verify;
  mutable std::string printed;
};

class RunDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    make_v016_store(dir / "v016.db");
    write(dir / "source.json", sqlite_definition(dir / "v016.db"));
    write(dir / "target.json", sqlite_definition(dir / "v1.db"));
    args.source_args.source = dir / "source.json";
    args.target = dir / "target.json";
    args.state_args.state = dir / "state";
  }

  CommandResult run() { return run_command(args, orchestrator::ShutdownFlag(), parts); }
  std::optional<std::string> meta(state::MetaKey key) {
    auto db = state::sqlite::StateDb::open(dir / "state", state::sqlite::OpenMode::ReadOnly);
    EXPECT_TRUE(db);
    return *db->meta(key).await_reply();
  }

  bool db_clear_final_done() {
    auto db = state::sqlite::StateDb::open(dir / "state", state::sqlite::OpenMode::Create);
    return db && db->delete_meta().await_reply().has_value();
  }

  tw::testing::TempDir dir;
  cli::RunArgs args;
  Doubles parts;
};

TEST_F(RunDriver, FinalRunWithoutTerminalOrYesTouchesNothing) {
  if (::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO)) GTEST_SKIP() << "needs a run without a terminal";
  args.final_run = true;
  auto result = run();
  ASSERT_FALSE(result);
  EXPECT_EQ(exit_status_of(result.error()), 2);
  EXPECT_EQ(result.error().to_string(),
            "run --final needs an interactive confirmation; pass --yes when no terminal is attached");
  EXPECT_FALSE(fs::exists(dir / "state"));

  args.yes = true;
  ASSERT_TRUE(run());
  EXPECT_EQ(parts.mode, state::RunMode::Final);
}

TEST_F(RunDriver, HeldLockFailsBeforeAnyStoreOpens) {
  auto holder = state::lock_state_dir(dir / "state");
  ASSERT_TRUE(holder);
  fs::remove(dir / "v016.db");  // an opened source would fail differently
  auto result = run();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind(), CommandError::Kind::State);
  EXPECT_EQ(result.error().to_string(),
            "another tarnwick-migrate process is using the state directory " + (dir / "state").string());
  EXPECT_EQ(parts.target_opens, 0);
}

TEST_F(RunDriver, FirstOpeningRecordsClaimAndFingerprintThenComparesThem) {
  ASSERT_TRUE(run());
  const auto fingerprint = stores::definition_fingerprint(dir / "target.json");
  EXPECT_EQ(meta(state::MetaKey::TargetDefHash), *fingerprint);
  const auto claim = meta(state::MetaKey::TargetClaim);
  ASSERT_TRUE(claim);
  ASSERT_EQ(claim->size(), 32u);
  ASSERT_TRUE(parts.claim);
  std::string hex;
  for (auto byte : *parts.claim) hex += fmt::format("{:02x}", byte);
  EXPECT_EQ(hex, *claim);
  EXPECT_EQ(parts.printed, "run 3: ok ({})\n");

  // The same definition again: the recorded claim is handed over.
  parts.claim.reset();
  ASSERT_TRUE(run());
  EXPECT_EQ(meta(state::MetaKey::TargetClaim), claim);

  write(dir / "target.json", sqlite_definition(dir / "other.db"));
  auto changed = run();
  ASSERT_FALSE(changed);
  EXPECT_EQ(changed.error().kind(), CommandError::Kind::Usage);
  EXPECT_EQ(changed.error().to_string(), "the target store definition differs from the one recorded in the state database");
}

TEST_F(RunDriver, TargetRefusals) {
  make_v016_store(dir / "v1.db");
  auto v016_target = run();
  ASSERT_FALSE(v016_target);
  EXPECT_EQ(v016_target.error().kind(), CommandError::Kind::Usage);
  EXPECT_EQ(v016_target.error().to_string(),
            "the v1 --target is a v0.16 store; the target must be a separate, new store");
  EXPECT_EQ(parts.target_opens, 0);

  write(dir / "target.json", sqlite_definition(dir / "v016.db-wal"));
  auto side_file = run();
  ASSERT_FALSE(side_file);
  EXPECT_EQ(side_file.error().to_string(), "the target store " + (dir / "v016.db-wal").string() +
                                               " overlaps the source data store " + (dir / "v016.db").string() +
                                               "; the target must be a separate, new location");

  write(dir / "target.json", sqlite_definition(dir / "new.db"));
  parts.holds_v1 = true;
  auto holds = run();
  ASSERT_FALSE(holds);
  EXPECT_EQ(holds.error().to_string(),
            "the v1 --target already holds a v1 store that this --state did not create; the migration writes only "
            "into a new, empty v1 store");
  EXPECT_EQ(meta(state::MetaKey::TargetClaim), std::nullopt);
}

TEST_F(RunDriver, SameNetworkDatabaseIsRefusedBeforeTheSourceOpens) {
  write(dir / "source.json", R"({"@type":"PostgreSql","host":"localhost","database":"mail"})");
  write(dir / "target.json", R"({"@type":"PostgreSql","host":"127.0.0.1","port":5432,"database":"MAIL"})");
  auto result = run();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().to_string(),
            "the v1 target store is the database of the v0.16 source; the target must be a separate, new store");
}

TEST_F(RunDriver, OutcomeDecidesExitStatusAndSummary) {
  using state::RunStatus;
  using V = RunOutcome::Verification;
  struct Case {
    RunOutcome outcome;
    std::uint8_t status;
    std::string summary;
  };
  const Case cases[] = {
      {outcome_of(4, RunStatus::Failed, 1), 1,
       "run 4: failed ({})\n1 objects could not be copied; list them with: tarnwick-migrate report --state STATE "
       "--run 4 --severity error\n"},
      {outcome_of(5, RunStatus::Interrupted), 130, "run 5: interrupted ({})\n"},
      // Two whole accounts failed (one error row each) beside one object.
      {[] {
         RunOutcome o = outcome_of(9, RunStatus::Failed, 3);
         o.failed_accounts = 2;
         return o;
       }(),
       1,
       "run 9: failed ({})\naccounts failed: 2; list them with: tarnwick-migrate report --state STATE --run 9 "
       "--severity error\n1 objects could not be copied; list them with: tarnwick-migrate report --state STATE "
       "--run 9 --severity error\n"},
      // Settings objects the target refused are named; the status follows
      // the rule for failed objects (accepted with --allow-errors in run 11).
      {[] {
         RunOutcome o = outcome_of(10, RunStatus::Failed, 2);
         o.settings_not_copied = 2;
         return o;
       }(),
       1,
       "run 10: failed ({})\n2 objects could not be copied; list them with: tarnwick-migrate report --state STATE "
       "--run 10 --severity error\n2 settings objects not copied; they stay in the v0.16 store only\n"},
      {[] {
         RunOutcome o = outcome_of(11, RunStatus::Ok, 0);
         o.settings_not_copied = 1;
         return o;
       }(),
       0, "run 11: ok ({})\n1 settings objects not copied; they stay in the v0.16 store only\n"},
      {outcome_of(6, RunStatus::Failed, 0, "fatal error: disk"), 1,
       "run 6: failed ({})\nerror: fatal error: disk\n"},
      {outcome_of(7, RunStatus::Ok, 0, std::nullopt, V{RunStatus::Ok, 16, 0, 0, std::nullopt}), 0,
       "run 7: ok ({})\nverify: 16 accounts checked, 0 mismatches, 0 not explained by earlier reports (ok)\n"},
      {outcome_of(8, RunStatus::Ok, 0, std::nullopt, V{RunStatus::Failed, 16, 2, 1, std::nullopt}), 1,
       "run 8: ok ({})\nverify: 16 accounts checked, 2 mismatches, 1 not explained by earlier reports (failed)\n"
       "finalize completed but verification failed: the final run is not marked done. Fix the reported mismatches "
       "(tarnwick-migrate report --severity verify) and run --final again.\n"},
  };
  for (const Case& c : cases) {
    parts.outcome = c.outcome;
    parts.printed.clear();
    auto result = run();
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, c.status);
    std::string expected = c.summary;
    for (auto at = expected.find("STATE"); at != std::string::npos; at = expected.find("STATE")) {
      expected.replace(at, 5, (dir / "state").string());
    }
    EXPECT_EQ(parts.printed, expected);
  }
}

TEST_F(RunDriver, FinalRunMarkedDoneWritesTheReportThenTheChecklist) {
  args.final_run = true;
  args.yes = true;
  parts.mark_done = true;
  auto result = run();
  ASSERT_TRUE(result) << result.error().to_string();
  EXPECT_EQ(*result, 0);
  const fs::path report = dir / "state" / "final-report.txt";
  EXPECT_EQ(parts.printed, "run 3: ok ({})\n\n" + std::string(final_report::cutover_checklist()) +
                               "\nThe final report is in " + report.string() + ".\n");
  struct stat st {};
  ASSERT_EQ(::stat(report.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // Not marked done: no report and no checklist.
  fs::remove(report);
  parts.mark_done = false;
  ASSERT_TRUE(db_clear_final_done());
  parts.printed.clear();
  ASSERT_TRUE(run());
  EXPECT_EQ(parts.printed, "run 3: ok ({})\n");
  EXPECT_FALSE(fs::exists(report));
}

TEST_F(RunDriver, UnknownCategoryIsAUsageErrorBeforeTheStateDirectory) {
  args.categories.include = {"mail", "bogus"};
  auto result = run();
  ASSERT_FALSE(result);
  EXPECT_EQ(exit_status_of(result.error()), 2);
  EXPECT_EQ(result.error().to_string(),
            "unknown category bogus (known: settings,principals,mail,calendars,contacts,files,sieve,identities,"
            "push_subscriptions,spam_samples,reports,archive,spam_model,queue,tasks,telemetry)");
  EXPECT_FALSE(fs::exists(dir / "state"));
}

TEST_F(RunDriver, TargetInsideTheSourceBlobStoreIsRefused) {
  fs::create_directory(dir / "blobs");
  fs::remove(dir / "v016.db");
  make_v016_store(dir / "v016.db", "/srv/blobs");
  args.source_args.path_map = {{"/srv", dir.path().string()}};
  write(dir / "target.json", R"({"@type":"RocksDb","path":")" + (dir / "blobs" / "v1").string() + R"("})");
  auto result = run();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().to_string(), "the target store " + (dir / "blobs" / "v1").string() +
                                            " overlaps the source blob store " + (dir / "blobs").string() +
                                            "; the target must be a separate, new location");
}

TEST(SharedBlobStoreTest, StateInsideAFileSystemBlobStoreAsEitherSideSeesIt) {
  tw::testing::TempDir dir;
  fs::create_directories(dir / "here" / "blobs");
  fs::create_directories(dir / "there" / "blobs");
  make_v016_store(dir / "v016.db", "/srv/blobs");
  write(dir / "source.json", sqlite_definition(dir / "v016.db"));
  const stores::PathMap own = {{"/srv", (dir / "here").string()}};
  const stores::PathMap other = {{"/srv", (dir / "there").string()}};
  using adapters::StoreVersion;

  auto mine = adapters::check_shared_blob_store(dir / "here" / "blobs" / "state", dir / "source.json",
                                                StoreVersion::V016, own, other);
  ASSERT_FALSE(mine);
  EXPECT_EQ(exit_status_of(mine.error()), 2);
  EXPECT_EQ(mine.error().to_string(), "the --state directory " + (dir / "here" / "blobs" / "state").string() +
                                          " overlaps the v0.16 file system blob store " +
                                          (dir / "here" / "blobs").string() + "; keep the state outside every store");
  auto theirs = adapters::check_shared_blob_store(dir / "there" / "blobs" / "s", dir / "source.json",
                                                  StoreVersion::V016, own, other);
  ASSERT_FALSE(theirs);
  EXPECT_NE(theirs.error().to_string().find(" overlaps the v1 file system blob store "), std::string::npos);
  EXPECT_TRUE(adapters::check_shared_blob_store(dir / "there" / "blobs" / "s", dir / "source.json",
                                                StoreVersion::V016, own, std::nullopt));
  EXPECT_TRUE(adapters::check_shared_blob_store(dir / "state", dir / "source.json", StoreVersion::V016, own, other));
  // Nothing to check: an unreadable definition, a store without a blob store.
  EXPECT_TRUE(adapters::check_shared_blob_store(dir / "here" / "blobs" / "s", dir / "missing.json",
                                                StoreVersion::V016, own, other));
  make_v016_store(dir / "plain.db");
  write(dir / "plain.json", sqlite_definition(dir / "plain.db"));
  EXPECT_TRUE(adapters::check_shared_blob_store(dir / "here" / "blobs" / "s", dir / "plain.json",
                                                StoreVersion::V016, own, other));
}

// A closed version 1 SQLite store whose blob store settings are `blobs`.
void make_v1_store(const fs::path& db, v1::registry::schema::BlobStore blobs) {
  {
    auto writer = tw::testing::open_sqlite_with_tables<v1::store::sqlite::SqliteStore>(db);
    ASSERT_TRUE(writer);
    v1::store::WriteBatch batch;
    batch.set(v1::store::registry::object_class(v1::registry::schema::BlobStore::kKind,
                                                v1::registry::ObjectType::kSingletonId),
              v1::registry::Object::from(std::move(blobs)).encode());
    ASSERT_TRUE(v1::store::Store(writer).commit(batch));
  }
  std::error_code ec;
  fs::remove(db.string() + "-wal", ec);
  fs::remove(db.string() + "-shm", ec);
}

TEST(SharedBlobStoreTest, V1StoreChecksItsFileSystemMembers) {
  tw::testing::TempDir dir;
  fs::create_directories(dir / "here" / "blobs");
  fs::create_directories(dir / "there" / "blobs");
  namespace schema = v1::registry::schema;
  schema::BlobStore sharded;
  sharded.variant = schema::BlobStore::kSharded;
  sharded.sharded.stores.resize(2);
  sharded.sharded.stores[0].value.variant = schema::BlobStoreBase::kS3;
  sharded.sharded.stores[1].value.variant = schema::BlobStoreBase::kFileSystem;
  sharded.sharded.stores[1].value.fileSystem.path = "/srv/blobs";
  make_v1_store(dir / "v1.db", sharded);
  // The definition names the store as its own host sees it.
  write(dir / "v1.json", sqlite_definition("/srv/v1.db"));
  const stores::PathMap own = {{"/srv", (dir / "here").string()}};
  const stores::PathMap other = {{"/srv", (dir / "there").string()}};
  using adapters::StoreVersion;

  std::error_code ec;
  fs::rename(dir / "v1.db", dir / "here" / "v1.db", ec);
  ASSERT_FALSE(ec);
  auto mine = adapters::check_shared_blob_store(dir / "here" / "blobs" / "state", dir / "v1.json", StoreVersion::V1,
                                                own, other);
  ASSERT_FALSE(mine);
  EXPECT_EQ(exit_status_of(mine.error()), 2);
  EXPECT_EQ(mine.error().to_string(), "the --state directory " + (dir / "here" / "blobs" / "state").string() +
                                          " overlaps the v1 file system blob store " +
                                          (dir / "here" / "blobs").string() + "; keep the state outside every store");
  auto theirs = adapters::check_shared_blob_store(dir / "there" / "blobs" / "s", dir / "v1.json", StoreVersion::V1,
                                                  own, other);
  ASSERT_FALSE(theirs);
  EXPECT_NE(theirs.error().to_string().find(" overlaps the v0.16 file system blob store "), std::string::npos);
  EXPECT_TRUE(
      adapters::check_shared_blob_store(dir / "state", dir / "v1.json", StoreVersion::V1, own, other));
  // A store that is not there, as its own map places it, has nothing to check.
  EXPECT_TRUE(adapters::check_shared_blob_store(dir / "here" / "blobs" / "s", dir / "v1.json", StoreVersion::V1,
                                                other, own));
}

TEST(BlobModeTest, DataStoreBlobsAreCopiedAndOtherwiseTheAnswerDecides) {
  const std::string warning =
      "the v0.16 blobs are stored in the data store and cannot be shared with v1; they are copied";
  auto answers_with = [](std::optional<nlohmann::json> blob_store) {
    prepare::Answers answers;
    if (blob_store) answers.globals.emplace("blob_store", *blob_store);
    return answers;
  };
  struct Case {
    std::optional<nlohmann::json> answer;
    bool in_data_store;
    BlobMode mode;
    bool warns;
  };
  const Case cases[] = {
      {nlohmann::json{{"mode", "reuse"}}, true, BlobMode::Copy, true},
      {nlohmann::json::object(), true, BlobMode::Copy, true},
      {std::nullopt, true, BlobMode::Copy, false},
      {nlohmann::json{{"mode", "copy"}}, true, BlobMode::Copy, false},
      {nlohmann::json{{"mode", "copy"}}, false, BlobMode::Copy, false},
      {nlohmann::json{{"mode", "reuse"}}, false, BlobMode::Shared, false},
      {std::nullopt, false, BlobMode::Shared, false},
  };
  auto sink = std::make_shared<platform::log::CaptureSink>();
  platform::log::global_logger().add_sink(sink);
  for (const Case& c : cases) {
    sink->clear();
    EXPECT_EQ(choose_blob_mode(answers_with(c.answer), c.in_data_store), c.mode);
    const auto events = sink->events();
    EXPECT_EQ(events.size(), c.warns ? 1u : 0u);
    if (c.warns && !events.empty()) {
      EXPECT_EQ(events[0].message, warning);
    }
  }
  platform::log::global_logger().remove_sink(sink);
}

TEST(OpenSourceTest, ContextsOfTheOpeningFailures) {
  tw::testing::TempDir dir;
  {
    auto writer = tw::testing::open_sqlite_with_tables<v016::store::sqlite::SqliteStore>(dir / "v1.db");
    ASSERT_TRUE(writer);
    v016::store::WriteBatch batch;
    batch.set(v016::store::ValueClass::Any{'u', {0}}, v016::store::Bytes{0, 0, 0, 3});
    ASSERT_TRUE(v016::store::Store(writer).commit(batch));
  }
  fs::remove(dir / "v1.db-wal");
  fs::remove(dir / "v1.db-shm");
  write(dir / "v1.json", sqlite_definition(dir / "v1.db"));
  auto v1 = adapters::open_source_v016(dir / "v1.json", {});
  ASSERT_FALSE(v1);
  EXPECT_EQ(exit_status_of(v1.error()), 1);
  EXPECT_EQ(v1.error().to_string(), "cannot open the v0.16 store: the source is a v1 store (schema version 3), not a v0.16 store");

  auto missing = adapters::open_source_v016(dir / "none.json", {});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().to_string(), "cannot read the v0.16 configuration: cannot read " +
                                             (dir / "none.json").string() + ": No such file or directory");

  // Mapped onto a real v0.16 store, with and without a write-ahead log beside it.
  make_v016_store(dir / "v016.db");
  write(dir / "mapped.json", sqlite_definition("/srv/v016.db"));
  const stores::PathMap map = {{"/srv", dir.path().string()}};
  EXPECT_TRUE(adapters::open_source_v016(dir / "mapped.json", map));
  std::ofstream(dir / "v016.db-wal") << "";
  EXPECT_TRUE(adapters::open_source_v016(dir / "mapped.json", map));
}

TEST(DriversWithoutComponents, StopAtTheFirstMissingOne) {
  tw::testing::TempDir dir;
  write(dir / "s.json", sqlite_definition(dir / "s.db"));
  write(dir / "t.json", sqlite_definition(dir / "t.db"));
  cli::RunArgs run;
  run.source_args.source = dir / "s.json";
  run.target = dir / "t.json";
  run.state_args.state = dir / "state";
  cli::VerifyArgs verify;
  verify.source_args.source = dir / "s.json";
  verify.target = dir / "t.json";
  verify.state_args.state = dir / "state";
  // Without the answers file both refuse first, as a usage error.
  for (const CommandResult& result : {run_command(run, orchestrator::ShutdownFlag()),
                                      verify_command(verify, orchestrator::ShutdownFlag())}) {
    ASSERT_FALSE(result);
    EXPECT_EQ(exit_status_of(result.error()), 2);
    EXPECT_NE(result.error().to_string().find("answers.toml not found; run prepare first"), std::string::npos);
  }
  EXPECT_FALSE(fs::exists(dir / "state" / "state.lock"));
  // With it, the built-in mapping engine loads and run stops at the first
  // missing component, the source database, which it opens under the lock.
  fs::create_directories(dir / "state");
  write(dir / "state" / "answers.toml", "version = 1\n");
  const CommandResult result = run_command(run, orchestrator::ShutdownFlag());
  ASSERT_FALSE(result);
  EXPECT_EQ(exit_status_of(result.error()), 1) << result.error().to_string();
  EXPECT_NE(result.error().to_string().find("cannot open the v0.16 store: SQLite database"), std::string::npos)
      << result.error().to_string();
}

TEST(TargetClaimTest, RecordedClaimIsReusedAndADamagedOneReplaced) {
  tw::testing::TempDir dir;
  auto db = state::lock_state_dir(dir / "state");
  ASSERT_TRUE(db);
  ASSERT_TRUE(db->set_meta(state::MetaKey::TargetClaim, "00112233445566778899aabbccddeeff").await_reply());
  auto kept = adapters::state_target_claim(*db);
  ASSERT_TRUE(kept);
  EXPECT_EQ(*kept, (TargetClaim{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd,
                                0xee, 0xff}));
  for (const char* damaged : {"00112233445566778899AABBCCDDEEFF", "0011", "00112233445566778899aabbccddeefg"}) {
    ASSERT_TRUE(db->set_meta(state::MetaKey::TargetClaim, damaged).await_reply());
    auto replaced = adapters::state_target_claim(*db);
    ASSERT_TRUE(replaced);
    auto now = db->meta(state::MetaKey::TargetClaim).await_reply();
    ASSERT_TRUE(now && *now);
    EXPECT_NE(**now, damaged);
    std::string hex;
    for (auto byte : *replaced) hex += fmt::format("{:02x}", byte);
    EXPECT_EQ(**now, hex);
  }
}

TEST(ConfirmationTest, OnlyATrimmedLowercaseYesConfirms) {
  struct Case {
    const char* line;
    bool confirms;
  };
  const Case cases[] = {{"yes", true},        {"  yes\t", true}, {"\u00a0yes\u3000", true}, {"y", false},
                        {"Yes", false},       {"YES", false},    {"yes please", false},      {"", false}};
  for (const Case& c : cases) EXPECT_EQ(confirms(c.line), c.confirms) << c.line;
  EXPECT_TRUE(confirm_stopped_nodes(true, false));
  if (::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO)) return;
  auto no_terminal = confirm_stopped_nodes(false, true);
  ASSERT_FALSE(no_terminal);
  EXPECT_EQ(no_terminal.error().to_string(),
            "rollback needs an interactive confirmation; pass --yes when no terminal is attached");
}

}  // namespace
}  // namespace migrate::commands
