#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>

#include <atomic>
#include <csignal>
#include <iostream>
#include <thread>

#include <gtest/gtest.h>

#include "migrate/cli/child.h"
#include "migrate/cli/run_main.h"
#include "migrate/cli/signal_watcher.h"
#include "platform/log/logger.h"
#include "platform/log/stream_sink.h"

namespace migrate::cli {
namespace {

using orchestrator::RunError;
using testing::run_in_child;

constexpr const char* kRequested =
    "shutdown requested: finishing in-flight batches and flushing state; signal again to exit immediately";
constexpr const char* kImmediate = "signal received: exiting immediately";

// Console log lines on standard error, as text without colour.
void log_to_stderr() {
  auto& logger = platform::log::global_logger();
  logger.clear_sinks();
  logger.set_max_level(platform::log::Level::Info);
  logger.add_sink(std::make_shared<platform::log::StreamSink>(std::cerr, platform::log::Format::Text, false));
}

TEST(ShutdownFlag, CopiesShareTheStateAndWakeWaiters) {
  orchestrator::ShutdownFlag flag;
  orchestrator::ShutdownFlag copy = flag;
  std::atomic<bool> woken{false};
  std::thread waiter([&] {
    copy.wait({});
    woken = true;
  });
  EXPECT_FALSE(flag.is_requested());
  flag.request();
  waiter.join();
  EXPECT_TRUE(woken);
  EXPECT_TRUE(copy.is_requested());
}

TEST(ShutdownFlag, PromptGuardMarksThePromptOpen) {
  orchestrator::ShutdownFlag flag;
  EXPECT_FALSE(flag.prompt_open());
  {
    auto guard = flag.prompt_guard();
    EXPECT_TRUE(flag.prompt_open());
  }
  EXPECT_FALSE(flag.prompt_open());
}

TEST(SignalWatcher, FirstSignalRequestsShutdownSecondExitsAtOnce) {
  auto child = run_in_child([] {
    log_to_stderr();
    orchestrator::ShutdownFlag flag;
    auto watcher = cli::SignalWatcher::install();
    if (!watcher) ::_exit(3);
    if (!(*watcher)->start(std::nullopt, flag)) ::_exit(3);
    std::thread waiter([&] {
      flag.wait({});
      std::fputs("waiter woken\n", stderr);
    });
    ::kill(::getpid(), SIGTERM);
    waiter.join();
    ::kill(::getpid(), SIGINT);  // a different signal counts as the second
    std::this_thread::sleep_for(std::chrono::seconds(5));
    ::_exit(4);
  });
  ASSERT_TRUE(child.exited) << child.output;
  EXPECT_EQ(child.status, 130) << child.output;
  const auto requested = child.output.find(kRequested);
  const auto woken = child.output.find("waiter woken");
  const auto immediate = child.output.find(kImmediate);
  ASSERT_NE(requested, std::string::npos) << child.output;
  ASSERT_NE(woken, std::string::npos) << child.output;
  ASSERT_NE(immediate, std::string::npos) << child.output;
  EXPECT_LT(requested, woken);
  EXPECT_LT(woken, immediate);
  EXPECT_NE(child.output.find("WARN migrate::shutdown"), std::string::npos) << child.output;
  EXPECT_NE(child.output.find("ERROR migrate::shutdown"), std::string::npos) << child.output;
}

TEST(SignalWatcher, FirstSignalWithPromptOpenRestoresTheTerminalAndExits) {
  // Standard input of the child is a pseudo-terminal; the parent keeps the
  // slave open to read its attributes after the child is gone.
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0) GTEST_SKIP() << "no pseudo-terminal available here";
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  termios original{};
  ASSERT_EQ(::tcgetattr(slave, &original), 0);
  ASSERT_TRUE(original.c_lflag & ECHO);

  auto child = run_in_child([slave] {
    log_to_stderr();
    ::dup2(slave, STDIN_FILENO);
    orchestrator::ShutdownFlag flag;
    auto watcher = cli::SignalWatcher::install();
    if (!watcher) ::_exit(3);
    if (!(*watcher)->start(cli::save_terminal_attributes(), flag)) ::_exit(3);
    // The prompt switches echo and line editing off, as a password prompt does.
    termios raw{};
    ::tcgetattr(STDIN_FILENO, &raw);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    auto guard = flag.prompt_guard();
    ::kill(::getpid(), SIGINT);
    std::this_thread::sleep_for(std::chrono::seconds(5));
    ::_exit(4);
  });
  ASSERT_TRUE(child.exited) << child.output;
  EXPECT_EQ(child.status, 130) << child.output;
  EXPECT_NE(child.output.find(kImmediate), std::string::npos) << child.output;
  EXPECT_EQ(child.output.find(kRequested), std::string::npos) << child.output;
  termios after{};
  ASSERT_EQ(::tcgetattr(slave, &after), 0);
  EXPECT_TRUE(after.c_lflag & ECHO);
  EXPECT_TRUE(after.c_lflag & ICANON);
  ::close(slave);
  ::close(master);
}

TEST(MainAsync, StatusOfTheCommand) {
  struct Case {
    std::function<commands::CommandResult()> outcome;
    int status;
    const char* logged;  // nullptr: nothing logged
  };
  const Case cases[] = {
      {[] { return commands::CommandResult(0); }, 0, nullptr},
      {[] { return commands::CommandResult(1); }, 1, nullptr},
      {[] { return commands::CommandResult(std::unexpected(CommandError::usage("bad option"))); }, 2,
       "ERROR tarnwick_migrate: command failed error=\"bad option\""},
      {[] { return commands::CommandResult(std::unexpected(CommandError::failed("no store"))); }, 1,
       "command failed error=\"no store\""},
      {[] { return commands::CommandResult(std::unexpected(CommandError(RunError::interrupted()))); }, 130,
       "command failed error=\"interrupted by shutdown request\""},
  };
  for (const auto& c : cases) {
    auto child = run_in_child([&c] {
      log_to_stderr();
      ::_exit(main_async(StatusArgs{}, [&c](CliCommand, orchestrator::ShutdownFlag) { return c.outcome(); }));
    });
    ASSERT_TRUE(child.exited) << child.output;
    EXPECT_EQ(child.status, c.status) << child.output;
    if (c.logged == nullptr) {
      EXPECT_EQ(child.output, "");
    } else {
      EXPECT_NE(child.output.find(c.logged), std::string::npos) << child.output;
    }
  }
}

TEST(MainAsync, OrderlyShutdownEndsWithStatus130) {
  auto child = run_in_child([] {
    log_to_stderr();
    ::_exit(main_async(RunArgs{}, [](CliCommand, orchestrator::ShutdownFlag flag) -> commands::CommandResult {
      ::kill(::getpid(), SIGTERM);
      flag.wait({});
      return std::unexpected(CommandError(RunError::interrupted()));
    }));
  });
  ASSERT_TRUE(child.exited) << child.output;
  EXPECT_EQ(child.status, 130) << child.output;
  const auto requested = child.output.find(kRequested);
  const auto failed = child.output.find("command failed error=\"interrupted by shutdown request\"");
  ASSERT_NE(requested, std::string::npos) << child.output;
  ASSERT_NE(failed, std::string::npos) << child.output;
  EXPECT_LT(requested, failed);
  EXPECT_EQ(child.output.find(kImmediate), std::string::npos);
}

TEST(MainAsync, ErrorLevelHidesTheWarningButNotTheExit) {
  auto child = run_in_child([] {
    log_to_stderr();
    platform::log::global_logger().set_max_level(platform::log::Level::Error);
    ::_exit(main_async(RunArgs{}, [](CliCommand, orchestrator::ShutdownFlag flag) -> commands::CommandResult {
      ::kill(::getpid(), SIGTERM);
      flag.wait({});
      ::kill(::getpid(), SIGTERM);
      std::this_thread::sleep_for(std::chrono::seconds(5));
      return 0;
    }));
  });
  ASSERT_TRUE(child.exited) << child.output;
  EXPECT_EQ(child.status, 130);
  EXPECT_EQ(child.output.find(kRequested), std::string::npos) << child.output;
  EXPECT_NE(child.output.find(kImmediate), std::string::npos) << child.output;
}

}  // namespace
}  // namespace migrate::cli
