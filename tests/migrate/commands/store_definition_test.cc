// Reading store definition files, and the command errors that wrap the
// errors of other components.
#include "migrate/commands/store_definition.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <string>
#include <system_error>

#include "support/temp_dir.h"

namespace migrate::commands {
namespace {

using v1::registry::schema::DataStore;

std::string write_file(const tw::testing::TempDir& dir, const std::string& name, const std::string& text) {
  const std::string path = (dir.path() / name).string();
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

TEST(LoadStoreDefinition, ReadsAnSqliteDefinition) {
  tw::testing::TempDir dir;
  const auto path =
      write_file(dir, "store.json", R"({"@type": "Sqlite", "path": "/var/lib/tarnwick/data.db", "poolWorkers": 8})");
  auto definition = load_store_definition(path);
  ASSERT_TRUE(definition) << definition.error().to_string();
  EXPECT_EQ(definition->variant, DataStore::kSqlite);
  EXPECT_EQ(definition->sqlite.path, "/var/lib/tarnwick/data.db");
  EXPECT_EQ(definition->sqlite.poolWorkers, 8u);
}

TEST(LoadStoreDefinition, MissingFileGivesTheOperatingSystemText) {
  tw::testing::TempDir dir;
  const std::string path = (dir.path() / "absent.json").string();
  auto definition = load_store_definition(path);
  ASSERT_FALSE(definition);
  EXPECT_EQ(definition.error().to_string(),
            "cannot read " + path + ": " + std::error_code(ENOENT, std::system_category()).message());
  EXPECT_EQ(exit_status_of(definition.error()), 1);
}

TEST(LoadStoreDefinition, UnparsableDefinitions) {
  tw::testing::TempDir dir;
  for (const std::string text : {R"({"@type": "Cassandra", "path": "x"})", "{", R"({"path": "x"})"}) {
    const auto path = write_file(dir, "store.json", text);
    auto definition = load_store_definition(path);
    ASSERT_FALSE(definition) << text;
    const std::string display = definition.error().to_string();
    EXPECT_EQ(display.rfind("cannot parse " + path + ": ", 0), 0u) << display;
    EXPECT_GT(display.size(), ("cannot parse " + path + ": ").size()) << display;
    EXPECT_EQ(exit_status_of(definition.error()), 1);
  }
}

TEST(CommandErrorContext, WrapsEachErrorTypeAsAFailure) {
  auto v1_error = [] { return v1::trc::Error(v1::trc::StoreEvent::DataCorruption).reason("bad key"); };
  auto v016_error = [] { return v016::trc::Error(v016::trc::StoreEvent::DataCorruption).reason("bad key"); };
  const model::Error model_error(model::ErrorClass::Fatal, "disk gone");
  struct Case {
    CommandError error;
    std::string display;
  };
  const Case cases[] = {
      {CommandError::with_context("cannot open the v1 store", std::string("SQLite database x not found")),
       "cannot open the v1 store: SQLite database x not found"},
      {CommandError::with_context("cannot open the v1 store", v1_error()),
       "cannot open the v1 store: " + v1_error().to_string()},
      {CommandError::with_context("cannot open the v0.16 rollback target", v016_error()),
       "cannot open the v0.16 rollback target: " + v016_error().to_string()},
      {CommandError::with_context("cannot read the v0.16 rollback target", model_error),
       "cannot read the v0.16 rollback target: " + model_error.to_string()},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.error.kind(), CommandError::Kind::Failed);
    EXPECT_EQ(c.error.to_string(), c.display);
    EXPECT_EQ(exit_status_of(c.error), 1);
  }
  EXPECT_NE(v1_error().to_string(), "");
  const auto usage = CommandError::usage(
      "the rollback target is the v0.16 store the migration read from; rollback writes into a new, empty store only");
  EXPECT_EQ(exit_status_of(usage), 2);
  EXPECT_EQ(usage.to_string(),
            "the rollback target is the v0.16 store the migration read from; rollback writes into a new, empty store "
            "only");
}

}  // namespace
}  // namespace migrate::commands
