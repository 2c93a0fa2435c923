// The start-up self-check over the commands: the stock version 0.16
// encodings built into the program decode, and the state directory stays
// outside every store the command names.
#include <gtest/gtest.h>

#include <fstream>

#include "migrate/commands.h"
#include "state/lock.h"
#include "support/temp_dir.h"

namespace migrate::commands {
namespace {
namespace fs = std::filesystem;

void write(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }

class StartUpSelfCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(dir / "rocks");
    write(dir / "rocks.json", R"({"@type":"RocksDb","path":")" + (dir / "rocks").string() + R"("})");
    write(dir / "v1.json", R"({"@type":"Sqlite","path":")" + (dir / "v1.db").string() + R"("})");
  }
  template <class Args>
  Args with_stores(Args args, const fs::path& state) {
    args.source_args.source = dir / "rocks.json";
    args.state_args.state = state;
    if constexpr (!std::is_same_v<Args, cli::PrepareArgs>) args.target = dir / "v1.json";
    return args;
  }
  tw::testing::TempDir dir;
};

TEST_F(StartUpSelfCheck, PassesForEveryCommand) {
  const fs::path state = dir / "state";
  const cli::CliCommand commands[] = {with_stores(cli::PrepareArgs{}, state), with_stores(cli::RunArgs{}, state),
                                      with_stores(cli::VerifyArgs{}, state), cli::StatusArgs{}, cli::ReportArgs{}};
  for (const auto& command : commands) {
    SCOPED_TRACE(cli::command_name(command));
    auto checked = self_check(command);
    EXPECT_TRUE(checked) << checked.error().to_string();
  }
  // A rollback reads the v1 source's blob settings; a store that is not
  // there has none to check.
  auto rollback = self_check(with_stores(cli::RollbackArgs{}, state));
  EXPECT_TRUE(rollback) << rollback.error().to_string();
  EXPECT_FALSE(fs::exists(state));
}

TEST_F(StartUpSelfCheck, StateOverlappingAStoreIsAUsageError) {
  struct Case {
    cli::CliCommand command;
    std::string message;
  };
  const fs::path in_rocks = dir / "rocks" / "state";
  const fs::path wal = dir / "v1.db-wal";
  const Case cases[] = {
      {with_stores(cli::RunArgs{}, in_rocks), "the --state directory " + in_rocks.string() +
                                                  " overlaps the source store " + (dir / "rocks").string() +
                                                  "; keep the state outside every store"},
      {with_stores(cli::VerifyArgs{}, wal), "the --state directory " + wal.string() + " overlaps the target store " +
                                                (dir / "v1.db").string() + "; keep the state outside every store"},
      {with_stores(cli::PrepareArgs{}, dir.path()), "the --state directory " + dir.path().string() +
                                                 " overlaps the source store " + (dir / "rocks").string() +
                                                 "; keep the state outside every store"},
  };
  for (const Case& c : cases) {
    auto checked = self_check(c.command);
    ASSERT_FALSE(checked) << c.message;
    EXPECT_EQ(exit_status_of(checked.error()), 2);
    EXPECT_EQ(checked.error().to_string(), c.message);
  }
  EXPECT_FALSE(fs::exists(in_rocks));
  // status and report read no definitions.
  EXPECT_TRUE(self_check(cli::StatusArgs{{dir / "rocks" / "state"}}));
}

TEST_F(StartUpSelfCheck, RollbackAgainstTheForwardMigration) {
  const fs::path forward = dir / "forward";
  {
    auto db = state::lock_state_dir(forward);
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->set_meta(state::MetaKey::SourceStore, "sqlite " + (dir / "old.db").string()).await_reply());
  }
  auto rollback = with_stores(cli::RollbackArgs{}, dir / "rb");
  rollback.forward_state = forward;

  auto nested = rollback;
  nested.state_args.state = forward / "rb";
  auto inside = self_check(nested);
  ASSERT_FALSE(inside);
  EXPECT_EQ(inside.error().to_string(), "the rollback --state " + (forward / "rb").string() +
                                            " overlaps the --forward-state " + forward.string() +
                                            " of the migration; use a new directory");

  write(dir / "old-wal.json", R"({"@type":"Sqlite","path":")" + (dir / "old.db-wal").string() + R"("})");
  auto target = rollback;
  target.target = dir / "old-wal.json";
  auto target_overlap = self_check(target);
  ASSERT_FALSE(target_overlap);
  EXPECT_EQ(target_overlap.error().to_string(),
            "the target store " + (dir / "old.db-wal").string() +
                " overlaps the source v0.16 store the migration read from " + (dir / "old.db").string() +
                "; the target must be a separate, new location");

  write(dir / "old.json", R"({"@type":"Sqlite","path":")" + (dir / "old.db").string() + R"("})");
  auto source = rollback;
  source.source_args.source = dir / "old.json";
  auto source_overlap = self_check(source);
  ASSERT_FALSE(source_overlap);
  EXPECT_EQ(source_overlap.error().to_string(),
            "the rollback source " + (dir / "old.db").string() + " overlaps the v0.16 store the migration read from " +
                (dir / "old.db").string() + "; rollback reads the migrated v1 store");

  // Every overlap check passes.
  auto passed = self_check(rollback);
  EXPECT_TRUE(passed) << passed.error().to_string();
}

}  // namespace
}  // namespace migrate::commands
