#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "mapping/engine_fixture.h"
#include "migrate/commands/prepare.h"
#include "support/temp_dir.h"
#include "v016/registry/schema.h"
#include "v016/store/registry/registry.h"
#include "v016/store/sqlite/sqlite_store.h"
#include "v016/store/store.h"
#include "support/sqlite_store.h"

namespace migrate::commands {
namespace {

namespace fs = std::filesystem;

void write_prepare_file(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }

std::string read_prepare_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A version 0.16 SQLite store whose blobs live in an external file system store.
void make_prepare_source(const fs::path& db, const fs::path& blobs) {
  auto writer = tw::testing::open_sqlite_with_tables<v016::store::sqlite::SqliteStore>(db);
  ASSERT_TRUE(writer);
  const v016::store::Store store(writer);
  v016::store::WriteBatch batch;
  batch.set(v016::store::ValueClass::Any{'p', {0}}, v016::store::Bytes{0, 0, 0, 6});
  ASSERT_TRUE(store.commit(batch));
  v016::registry::schema::BlobStore settings;
  settings.variant = v016::registry::schema::BlobStore::kFileSystem;
  settings.fileSystem.path = blobs.string();
  auto written = v016::store::Registry(store).write(
      v016::store::RegistryWrite::Insert{v016::registry::Object::from(settings), std::nullopt});
  ASSERT_TRUE(written) << written.error().to_string();
  writer.reset();
  std::error_code ec;
  fs::remove(db.string() + "-wal", ec);
  fs::remove(db.string() + "-shm", ec);
}

class PrepareCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir / "blobs");
    make_prepare_source(dir / "v016.db", dir / "blobs");
    write_prepare_file(dir / "source.json", R"({"@type":"Sqlite","path":")" + (dir / "v016.db").string() + R"("})");
    args.source_args.source = dir / "source.json";
    args.state_args.state = dir / "state";
    args.non_interactive = true;
  }
  CommandResult prepare() {
    return prepare_with_engine(args, orchestrator::ShutdownFlag(), mapping::testing::fixture_engine());
  }

  tw::testing::TempDir dir;
  cli::PrepareArgs args;
};

TEST_F(PrepareCommandTest, WithoutATerminalNothingRunsAndNothingIsWritten) {
  const int saved = ::dup(STDIN_FILENO);
  const int null = ::open("/dev/null", O_RDONLY);
  ::dup2(null, STDIN_FILENO);
  args.non_interactive = false;
  const CommandResult result = prepare_command(args, orchestrator::ShutdownFlag());
  ::dup2(saved, STDIN_FILENO);
  ::close(saved);
  ::close(null);
  ASSERT_FALSE(result);
  EXPECT_EQ(exit_status_of(result.error()), 2);
  EXPECT_TRUE(result.error().to_string().starts_with("prepare is interactive and needs a terminal. ")) << result.error().to_string();
  EXPECT_FALSE(fs::exists(dir / "state"));
}

TEST_F(PrepareCommandTest, NonInteractiveWritesBothFilesAndTellsWhetherRunCanStart) {
  const mode_t old_mask = ::umask(0277);
  const CommandResult open_questions = prepare();
  ::umask(old_mask);
  ASSERT_TRUE(open_questions) << open_questions.error().to_string();
  EXPECT_EQ(*open_questions, 1);
  struct stat info {};
  ASSERT_EQ(::stat((dir / "state" / "answers.toml").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  EXPECT_NE(read_prepare_file(dir / "state" / "answers.toml").find("# [global.blob_store]\n"), std::string::npos);
  const std::string report = read_prepare_file(dir / "state" / "prepare-report.txt");
  EXPECT_TRUE(report.starts_with("tarnwick-migrate prepare report\n\nSummary: ")) << report;
  EXPECT_NE(report.find("run will refuse to start until these are resolved:\n  blob_store: not answered\n"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("\nChanges:\n"), std::string::npos);

  write_prepare_file(dir / "state" / "answers.toml",
                     "version = 1\n[global.blob_store]\nmode = \"copy\"\n[global.categories]\n"
                     "[global.changed_defaults]\n[global.edition]\nedition = \"enterprise\"\n");
  const CommandResult answered = prepare();
  ASSERT_TRUE(answered) << answered.error().to_string();
  EXPECT_EQ(*answered, 0);
  const std::string rewritten = read_prepare_file(dir / "state" / "answers.toml");
  EXPECT_NE(rewritten.find("\n[global.blob_store]\nmode = \"copy\"\n"), std::string::npos) << rewritten;
  EXPECT_EQ(rewritten.find("[global.edition]"), std::string::npos) << rewritten;
  EXPECT_NE(read_prepare_file(dir / "state" / "prepare-report.txt").find("Every question has an answer; run can start.\n"),
            std::string::npos);
}

TEST_F(PrepareCommandTest, AnswersOfAnotherEditionStopBeforeTheSourceIsOpened) {
  fs::create_directories(dir / "state");
  write_prepare_file(dir / "state" / "answers.toml", "[global.edition]\nedition = \"oss\"\n");
  fs::remove(dir / "source.json");
  const CommandResult result = prepare();
  ASSERT_FALSE(result);
  EXPECT_EQ(exit_status_of(result.error()), 2);
  EXPECT_EQ(result.error().to_string(), "answers.toml selects the oss edition but this binary is the enterprise edition");
  EXPECT_FALSE(fs::exists(dir / "state" / "prepare-report.txt"));
}

}  // namespace
}  // namespace migrate::commands
