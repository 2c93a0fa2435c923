// The interactive prepare on a pseudo-terminal: a child process runs the
// command with the terminal as its standard input and output.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

#include <gtest/gtest.h>

#include "mapping/engine_fixture.h"
#include "mapping/prompts/line_input.h"
#include "migrate/cli/signal_watcher.h"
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

void make_terminal_source(const fs::path& dir) {
  fs::create_directories(dir / "blobs");
  auto writer = tw::testing::open_sqlite_with_tables<v016::store::sqlite::SqliteStore>(dir / "v016.db");
  ASSERT_TRUE(writer);
  const v016::store::Store store(writer);
  v016::store::WriteBatch batch;
  batch.set(v016::store::ValueClass::Any{'p', {0}}, v016::store::Bytes{0, 0, 0, 6});
  ASSERT_TRUE(store.commit(batch));
  v016::registry::schema::BlobStore settings;
  settings.variant = v016::registry::schema::BlobStore::kFileSystem;
  settings.fileSystem.path = (dir / "blobs").string();
  ASSERT_TRUE(v016::store::Registry(store).write(
      v016::store::RegistryWrite::Insert{v016::registry::Object::from(settings), std::nullopt}));
  writer.reset();
  std::error_code ec;
  fs::remove(dir / "v016.db-wal", ec);
  fs::remove(dir / "v016.db-shm", ec);
  std::ofstream(dir / "source.json") << R"({"@type":"Sqlite","path":")" + (dir / "v016.db").string() + R"("})";
}

// A child running the interactive prepare on the slave side of a terminal.
class TerminalPrepare {
 public:
  explicit TerminalPrepare(const fs::path& dir) {
    int slave = -1;
    if (::openpty(&master_, &slave, nullptr, nullptr, nullptr) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(master_);
      ::setsid();
      ::ioctl(slave, TIOCSCTTY, 0);  // the terminal's interrupt key reaches the child
      ::dup2(slave, STDIN_FILENO);
      ::dup2(slave, STDOUT_FILENO);
      ::close(slave);
      orchestrator::ShutdownFlag flag;
      auto watcher = cli::SignalWatcher::install();
      if (!watcher || !(*watcher)->start(cli::save_terminal_attributes(), flag)) ::_exit(99);
      cli::PrepareArgs args;
      args.source_args.source = dir / "source.json";
      args.state_args.state = dir / "state";
      const CommandResult result = prepare_with_engine(args, flag, mapping::testing::fixture_engine());
      if (!result) std::cout << "\nerror: " << result.error().to_string() << std::endl;
      std::cout.flush();
      ::_exit(result ? *result : exit_status_of(result.error()));
    }
    ::close(slave);
  }
  ~TerminalPrepare() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
  }

  // Reads the terminal until `text` shows (or 20 s pass); true when it did.
  bool wait_for(std::string_view text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (output_.find(text, seen_) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline || !read_some(200)) {
        if (std::chrono::steady_clock::now() > deadline) return false;
      }
    }
    seen_ = output_.find(text, seen_) + text.size();
    return true;
  }
  void type(std::string_view text) { ASSERT_EQ(::write(master_, text.data(), text.size()), static_cast<ssize_t>(text.size())); }
  // The exit status, reading the rest of the output meanwhile.
  int finish() {
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      read_some(100);
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        while (read_some(50)) {
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
      }
    }
    return -1;
  }
  const std::string& output() const { return output_; }
  int master() const { return master_; }

 private:
  bool read_some(int timeout_ms) {
    pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, timeout_ms) <= 0 || !(p.revents & POLLIN)) return false;
    char buffer[4096];
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) return false;
    output_.append(buffer, static_cast<std::size_t>(n));
    return true;
  }

  int master_ = -1;
  pid_t pid_ = -1;
  std::string output_;
  std::size_t seen_ = 0;
};

TEST(PrepareTerminal, ARejectedChoiceIsAskedAgainAndDecliningWritesNothing) {
  tw::testing::TempDir dir;
  make_terminal_source(dir.path());
  TerminalPrepare child(dir.path());
  ASSERT_TRUE(child.wait_for(" [reuse]: ")) << child.output();
  child.type("copy\n");
  ASSERT_TRUE(child.wait_for("telemetry]: ")) << child.output();
  child.type("\n");
  ASSERT_TRUE(child.wait_for(" [recommended]: ")) << child.output();
  child.type("0\n");
  ASSERT_TRUE(child.wait_for("  choose 1-3 or one of the listed values\r\n  Policy\r\n")) << child.output();
  ASSERT_TRUE(child.wait_for(" [recommended]: ")) << child.output();
  child.type("2\n");
  ASSERT_TRUE(child.wait_for("Write answers.toml and prepare-report.txt? [Y/n] ")) << child.output();
  child.type("n\n");
  EXPECT_EQ(child.finish(), 1) << child.output();
  EXPECT_NE(child.output().find("Nothing was written.\r\n"), std::string::npos) << child.output();
  EXPECT_FALSE(fs::exists(dir.path() / "state" / "answers.toml"));
}

TEST(PrepareTerminal, EndOfInputBeforeTheLastAnswerWritesNothing) {
  tw::testing::TempDir dir;
  make_terminal_source(dir.path());
  TerminalPrepare child(dir.path());
  ASSERT_TRUE(child.wait_for(" [reuse]: ")) << child.output();
  child.type("\x04");
  EXPECT_EQ(child.finish(), 1) << child.output();
  EXPECT_NE(child.output().find("input closed before all questions were answered"), std::string::npos)
      << child.output();
  EXPECT_FALSE(fs::exists(dir.path() / "state" / "answers.toml"));
}

TEST(PrepareTerminal, InterruptEndsAtOnceWith130AndEchoOn) {
  tw::testing::TempDir dir;
  make_terminal_source(dir.path());
  TerminalPrepare child(dir.path());
  ASSERT_TRUE(child.wait_for(" [reuse]: ")) << child.output();
  child.type("\x03");  // the terminal's interrupt character
  EXPECT_EQ(child.finish(), 130) << child.output();
  termios attributes{};
  ASSERT_EQ(::tcgetattr(child.master(), &attributes), 0);
  EXPECT_TRUE(attributes.c_lflag & ECHO);
  EXPECT_FALSE(fs::exists(dir.path() / "state" / "answers.toml"));
}

TEST(PrepareTerminal, HiddenLineIsNotEchoedAndEchoComesBack) {
  int master = -1;
  int slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  const int saved_stdin = ::dup(STDIN_FILENO);
  ::dup2(slave, STDIN_FILENO);
  std::ostringstream out;
  std::string line;
  std::expected<std::size_t, std::error_code> read = 0;
  std::thread reader([&] { read = mapping::prompts::read_hidden_line(out, line); });
  termios attributes{};
  for (int i = 0; i < 2000; ++i) {
    ::tcgetattr(slave, &attributes);
    if (!(attributes.c_lflag & ECHO)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_FALSE(attributes.c_lflag & ECHO);
  ASSERT_EQ(::write(master, "hunter2\n", 8), 8);
  reader.join();
  ::dup2(saved_stdin, STDIN_FILENO);
  ::close(saved_stdin);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(*read, 8u);
  EXPECT_EQ(line, "hunter2\n");
  EXPECT_EQ(out.str(), "\n");
  ASSERT_EQ(::tcgetattr(slave, &attributes), 0);
  EXPECT_TRUE(attributes.c_lflag & ECHO);
  pollfd p{master, POLLIN, 0};
  std::string echoed;
  while (::poll(&p, 1, 50) > 0 && (p.revents & POLLIN)) {
    char buffer[256];
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    echoed.append(buffer, static_cast<std::size_t>(n));
  }
  EXPECT_EQ(echoed.find("hunter2"), std::string::npos) << echoed;
  ::close(master);
  ::close(slave);
}

}  // namespace
}  // namespace migrate::commands
