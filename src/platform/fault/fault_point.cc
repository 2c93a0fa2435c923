#include "platform/fault/fault_point.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace platform::fault {
namespace {

// The switched-on point of this process, with its hit counter.
struct ActivePoint {
  std::optional<FaultSpec> spec;
  std::atomic<std::uint64_t> hits{0};
};

ActivePoint& active_point() {
  static ActivePoint* const point = [] {
    auto* p = new ActivePoint;
    const char* text = std::getenv("TW_FAULT_POINT");
    if (text == nullptr || *text == '\0') return p;
    p->spec = parse_fault_spec(text);
    if (!p->spec) {
      std::fprintf(stderr, "TW_FAULT_POINT: malformed value \"%s\" (expected NAME[@N][:kill|term|term-twice])\n",
                   text);
      std::fflush(stderr);
      ::_exit(125);
    }
    return p;
  }();
  return *point;
}

// Hand-over between a `term` point and the signal handling.
struct SignalHandOver {
  std::mutex mutex;
  std::condition_variable handled;
  std::uint64_t count = 0;
};

SignalHandOver& signal_hand_over() {
  static SignalHandOver* const hand_over = new SignalHandOver;
  return *hand_over;
}

// How long a point waits for the signal handling before it gives up and lets
// the code go on (the handling is missing or broken; the test then fails on
// what follows).
constexpr std::chrono::seconds kSignalWait{60};

void raise_termination(std::uint32_t times) {
  auto& h = signal_hand_over();
  std::unique_lock lock(h.mutex);
  const std::uint64_t before = h.count;
  lock.unlock();
  for (std::uint32_t i = 0; i < times; ++i) ::raise(SIGTERM);
  lock.lock();
  // After two signals the handling ends the process: wait for the second.
  const std::uint64_t awaited = before + times;
  h.handled.wait_for(lock, kSignalWait, [&] { return h.count >= awaited; });
}

}  // namespace

std::optional<FaultSpec> parse_fault_spec(std::string_view text) {
  FaultSpec spec;
  if (const auto colon = text.find(':'); colon != std::string_view::npos) {
    const std::string_view action = text.substr(colon + 1);
    if (action == "kill") {
      spec.action = Action::Kill;
    } else if (action == "term") {
      spec.action = Action::Term;
    } else if (action == "term-twice") {
      spec.action = Action::TermTwice;
    } else {
      return std::nullopt;
    }
    text = text.substr(0, colon);
  }
  if (const auto at = text.find('@'); at != std::string_view::npos) {
    const std::string_view digits = text.substr(at + 1);
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), spec.hit);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || spec.hit == 0) {
      return std::nullopt;
    }
    text = text.substr(0, at);
  }
  if (text.empty()) return std::nullopt;
  spec.name = std::string(text);
  return spec;
}

void fault_point(std::string_view name) {
  ActivePoint& point = active_point();
  if (!point.spec || point.spec->name != name) return;
  if (point.hits.fetch_add(1) + 1 != point.spec->hit) return;
  switch (point.spec->action) {
    case Action::Kill:
      ::kill(::getpid(), SIGKILL);
      for (;;) ::pause();
    case Action::Term:
      raise_termination(1);
      return;
    case Action::TermTwice:
      raise_termination(2);
      return;
  }
}

void signal_handled() {
  auto& h = signal_hand_over();
  {
    std::lock_guard lock(h.mutex);
    ++h.count;
  }
  h.handled.notify_all();
}

}  // namespace platform::fault
