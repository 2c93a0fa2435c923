// What an operator meets when an input is wrong: each mistake is refused
// with a text naming it, before the command makes or changes anything (no
// target store, no state database).
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/migration_fixture.h"

namespace migrate::e2e {
namespace {

namespace fs = std::filesystem;

class Operator : public Migration {
 protected:
  void SetUp() override {
    Migration::SetUp();
    if (HasFatalFailure()) return;
    auto prepared = prepare();
    ASSERT_EQ(prepared.status, 0) << prepared.out << prepared.err;
  }

  // The refused run: its exit status, the text it says, and nothing made.
  void expect_refused(const RunResult& r, int status, const std::string& text) {
    EXPECT_EQ(r.status, status) << r.out << r.err;
    EXPECT_NE((r.out + r.err).find(text), std::string::npos) << r.out << r.err;
    EXPECT_FALSE(fs::exists(state_ / "state.sqlite")) << "the state database was made";
  }
};

TEST_F(Operator, AStoreDefinitionWithoutItsPathIsRefusedWhenRead) {
  const std::string refusal = "invalid store definition " + config_.string() + ": Property 'path' is required";
  for (const platform::json::Json& definition :
       {platform::json::Json{{"@type", "Sqlite"}, {"pth", target_store_.string()}},
        platform::json::Json{{"@type", "Sqlite"}, {"path", ""}}}) {
    SCOPED_TRACE(definition.dump());
    std::ofstream(config_) << definition.dump() << "\n";
    expect_refused(tool(run_args(state_)), 1, refusal);
    EXPECT_TRUE(fs::is_empty(target_store_.parent_path()));
  }
  // The same for a source definition.
  const fs::path source = dir_ / "source-typo.json";
  std::ofstream(source) << R"({"@type":"Sqlite","pth":")" << (sample_ / "v016.sqlite").string() << "\"}\n";
  auto args = run_args(state_);
  args[2] = source.string();
  expect_refused(tool(args), 1, "invalid store definition " + source.string() + ": Property 'path' is required");
}

TEST_F(Operator, BadAnswersAreFoundBeforeTheTargetIsMade) {
  const std::string fitting = migration_file_text(state_ / "answers.toml");
  struct Case {
    std::string from, to, says;
  } cases[] = {
      {"policy = \"recommended\"", "policy = \"recomended\"",
       "changed_defaults: policy: recomended is not one of the options"},
      {"policy = \"recommended\"", "polcy = \"recommended\"", "changed_defaults: unknown field polcy"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.to);
    std::string text = fitting;
    ASSERT_NE(text.find(c.from), std::string::npos) << text;
    text.replace(text.find(c.from), c.from.size(), c.to);
    std::ofstream(state_ / "answers.toml", std::ios::trunc) << text;
    expect_refused(tool(run_args(state_)), 2, c.says);
    EXPECT_FALSE(fs::exists(target_store_)) << "the target was made";
  }
}

TEST_F(Operator, ATargetThatCannotBeAStoreSaysWhatItIs) {
  const std::string text = "this is a text file\n";
  std::ofstream(target_store_) << text;
  expect_refused(tool(run_args(state_)), 2,
                 "the v1 --target " + target_store_.string() +
                     " is not a v1 data store: the file is not a SQLite database");
  EXPECT_EQ(migration_file_text(target_store_), text);
  fs::remove(target_store_);
  fs::create_directory(target_store_);
  expect_refused(tool(run_args(state_)), 2,
                 "the v1 --target " + target_store_.string() + " is a folder, not a file; a SQLite store is one file");
  EXPECT_TRUE(fs::is_empty(target_store_));
}

}  // namespace
}  // namespace migrate::e2e
