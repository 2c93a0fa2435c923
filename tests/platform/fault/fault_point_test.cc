#include "platform/fault/fault_point.h"

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <thread>

#include <gtest/gtest.h>

namespace platform::fault {
namespace {

TEST(FaultSpec, ReadsNameHitAndAction) {
  struct Case {
    const char* text;
    std::optional<FaultSpec> expected;
  };
  const Case cases[] = {
      {"settings-copy", FaultSpec{"settings-copy", 1, Action::Kill}},
      {"copy-batch@3", FaultSpec{"copy-batch", 3, Action::Kill}},
      {"copy-batch@2:kill", FaultSpec{"copy-batch", 2, Action::Kill}},
      {"copy-batch:term", FaultSpec{"copy-batch", 1, Action::Term}},
      {"verify-page@12:term-twice", FaultSpec{"verify-page", 12, Action::TermTwice}},
      {"", std::nullopt},
      {"@2", std::nullopt},
      {":kill", std::nullopt},
      {"point@", std::nullopt},
      {"point@0", std::nullopt},
      {"point@-1", std::nullopt},
      {"point@2x", std::nullopt},
      {"point@99999999999999999999", std::nullopt},
      {"point:", std::nullopt},
      {"point:stop", std::nullopt},
      {"point:term:kill", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_fault_spec(c.text), c.expected) << c.text;
}

// The variable is read once per process, so every case runs in a child of
// its own started afresh.
class FaultPointProcess : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
  void TearDown() override { ::unsetenv("TW_FAULT_POINT"); }
};

TEST_F(FaultPointProcess, KillsOnTheChosenHitOfTheNamedPoint) {
  ::setenv("TW_FAULT_POINT", "unit-point@3", 1);
  EXPECT_EXIT(
      {
        fault_point("unit-other");
        fault_point("unit-point");
        fault_point("unit-point");
        std::fputs("third hit next\n", stderr);
        fault_point("unit-point");
        std::fputs("survived\n", stderr);
        ::_exit(0);
      },
      ::testing::KilledBySignal(SIGKILL), "third hit next\n$");
}

TEST_F(FaultPointProcess, InertWhenUnsetOrAnotherPointIsOn) {
  for (const char* value : {static_cast<const char*>(nullptr), "", "unit-elsewhere"}) {
    if (value == nullptr) {
      ::unsetenv("TW_FAULT_POINT");
    } else {
      ::setenv("TW_FAULT_POINT", value, 1);
    }
    EXPECT_EXIT(
        {
          for (int i = 0; i < 5; ++i) fault_point("unit-point");
          ::_exit(3);
        },
        ::testing::ExitedWithCode(3), "")
        << (value == nullptr ? "unset" : value);
  }
}

TEST_F(FaultPointProcess, MalformedValueEndsTheProcess) {
  ::setenv("TW_FAULT_POINT", "unit-point@0", 1);
  EXPECT_EXIT(
      {
        fault_point("unit-point");
        ::_exit(0);
      },
      ::testing::ExitedWithCode(125), "TW_FAULT_POINT: malformed value \"unit-point@0\"");
}

std::atomic<int> g_unit_terms{0};
extern "C" void count_unit_term(int) { g_unit_terms.fetch_add(1); }

// A stand-in for the signal handling: counts the signals in the handler and
// reports each one as handled from a thread of its own, as the real watcher
// does; a second signal ends the process with 130.
void handle_unit_terms() {
  struct sigaction action {};
  action.sa_handler = count_unit_term;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGTERM, &action, nullptr);
  std::thread([] {
    int reported = 0;
    for (;;) {
      const int seen = g_unit_terms.load();
      if (seen > reported) {
        if (seen >= 2) ::_exit(130);
        reported = seen;
        signal_handled();
      }
      ::usleep(1000);
    }
  }).detach();
}

TEST_F(FaultPointProcess, TermReturnsOnceTheSignalWasHandled) {
  ::setenv("TW_FAULT_POINT", "unit-point@2:term", 1);
  EXPECT_EXIT(
      {
        handle_unit_terms();
        fault_point("unit-point");
        if (g_unit_terms.load() != 0) ::_exit(1);
        fault_point("unit-point");
        fault_point("unit-point");
        ::_exit(g_unit_terms.load() == 1 ? 7 : 8);
      },
      ::testing::ExitedWithCode(7), "");
}

TEST_F(FaultPointProcess, TermTwiceEndsTheProcessInTheSecondSignal) {
  ::setenv("TW_FAULT_POINT", "unit-point:term-twice", 1);
  EXPECT_EXIT(
      {
        handle_unit_terms();
        fault_point("unit-point");
        ::_exit(0);
      },
      ::testing::ExitedWithCode(130), "");
}

}  // namespace
}  // namespace platform::fault
