// The forward commands' opener of the version 1 target over a real SQLite
// file: the definition file with its path map, the check for a store made
// elsewhere, and the opened adapter.
#include <gtest/gtest.h>

#include <fstream>

#include "migrate/commands/adapters/adapters.h"
#include "support/sqlite_store.h"
#include "support/temp_dir.h"

namespace migrate::commands::adapters {
namespace {
namespace fs = std::filesystem;

void write_definition(const fs::path& file, const std::string& db_path) {
  std::ofstream(file) << R"({"@type":"Sqlite","path":")" << db_path << R"("})";
}

TEST(TargetOpenerV1, OpensAMappedSqliteTargetAndRecognisesItsStore) {
  tw::testing::TempDir dir;
  const fs::path def = dir / "target.json";
  write_definition(def, "/configured/v1.db");
  const stores::PathMap map = stores::order_path_map({{"/configured", dir.path().string()}});
  const TargetOpener opener;

  auto before = opener.holds_v1_store(def, map);
  ASSERT_TRUE(before) << before.error();
  EXPECT_FALSE(*before);

  const TargetClaim claim = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  {
    auto target = opener.open(def, map, claim);
    ASSERT_TRUE(target) << target.error();
    ASSERT_TRUE(fs::exists(dir / "v1.db"));
    auto state = (*target)->inspect();
    ASSERT_TRUE(state);
    EXPECT_EQ(*state, model::TargetState::empty());
    ASSERT_TRUE((*target)->prepare());
  }
  auto after = opener.holds_v1_store(def, map);
  ASSERT_TRUE(after) << after.error();
  EXPECT_TRUE(*after);

  const TargetClaim other = {16};
  auto refused = opener.open(def, map, other);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(),
            "the v1 target was created by another state directory; use the --state that created it, or a new empty "
            "target");
}

TEST(TargetOpenerV1, ForeignStoreIsRefusedWithItsReason) {
  tw::testing::TempDir dir;
  const fs::path def = dir / "target.json";
  write_definition(def, (dir / "v1.db").string());
  tw::testing::exec_sql(dir / "v1.db", "CREATE TABLE users (id INTEGER)");
  const TargetOpener opener;
  auto holds = opener.holds_v1_store(def, {});
  ASSERT_TRUE(holds);
  EXPECT_FALSE(*holds);
  auto target = opener.open(def, {}, std::nullopt);
  ASSERT_FALSE(target);
  EXPECT_EQ(target.error(),
            "the v1 target is an existing store that this tool did not create; the migration writes only into a new "
            "empty v1 store and never opens another one for writing (it holds the table users)");
}

}  // namespace
}  // namespace migrate::commands::adapters
