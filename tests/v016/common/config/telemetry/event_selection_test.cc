#include "v016/common/config/telemetry/event_selection.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>

namespace v016::common::config::telemetry {
namespace {

using v016::trc::AcmeEvent;
using v016::trc::AiEvent;
using v016::trc::EventType;
using v016::trc::Level;
using v016::trc::StoreEvent;
using v016::trc::TelemetryEvent;

std::size_t count(const EventBits& bits) {
  std::size_t n = 0;
  for (uint64_t w : bits) n += static_cast<std::size_t>(std::popcount(w));
  return n;
}

struct Case {
  std::string name;
  Level tracer;
  std::optional<EventType> excluded;
  LevelOverrides overrides;
  EventType event;
  bool selected;
};

TEST(SelectEventTest, Cases) {
  // Default levels: acme.auth-start info, acme.auth-error warn, acme.error
  // error, acme.renew-backoff debug, ai.llm-response trace.
  const std::vector<Case> cases = {
      {"info event at info", Level::Info, {}, {}, AcmeEvent::AuthStart, true},
      {"warn event at info", Level::Info, {}, {}, AcmeEvent::AuthError, true},
      {"error event at info", Level::Info, {}, {}, AcmeEvent::Error, true},
      {"debug event at info", Level::Info, {}, {}, AcmeEvent::RenewBackoff, false},
      {"trace event at info", Level::Info, {}, {}, AiEvent::LlmResponse, false},
      {"trace event at trace", Level::Trace, {}, {}, AiEvent::LlmResponse, true},
      {"error event at error", Level::Error, {}, {}, AcmeEvent::Error, true},
      {"tracer disabled", Level::Disable, {}, {}, AcmeEvent::Error, false},
      {"override disables", Level::Trace, {}, {{AcmeEvent::Error, Level::Disable}}, AcmeEvent::Error, false},
      {"override raises", Level::Warn, {}, {{AcmeEvent::RenewBackoff, Level::Error}}, AcmeEvent::RenewBackoff, true},
      {"override lowers", Level::Info, {}, {{AcmeEvent::Error, Level::Trace}}, AcmeEvent::Error, false},
      {"override of another event", Level::Warn, {}, {{AcmeEvent::Error, Level::Trace}}, AcmeEvent::AuthError, true},
      {"excluded", Level::Trace, TelemetryEvent::WebhookError, {}, TelemetryEvent::WebhookError, false},
      {"another excluded", Level::Trace, TelemetryEvent::WebhookError, {}, StoreEvent::DataCorruption, true},
  };
  for (const Case& c : cases) {
    EventBits tracer{}, all{};
    select_event(c.excluded, c.overrides, c.tracer, tracer, all)(c.event);
    EXPECT_EQ(has_event(tracer, c.event.code()), c.selected) << c.name;
    EXPECT_EQ(tracer, all) << c.name;
    EXPECT_EQ(count(tracer), c.selected ? 1u : 0u) << c.name;
  }
}

TEST(SelectEventTest, BitOfEachIdAndSharedSet) {
  EventBits first{}, second{}, all{};
  const LevelOverrides none;
  // acme.auth-error has id 1, store.data-corruption 511, ai.llm-response 556.
  auto warn = select_event(std::nullopt, none, Level::Warn, first, all);
  warn(AcmeEvent::AuthError);
  warn(StoreEvent::DataCorruption);
  warn(AiEvent::LlmResponse);
  auto trace = select_event(std::nullopt, none, Level::Trace, second, all);
  trace(AiEvent::LlmResponse);

  EventBits want_first{};
  want_first[0] = 0x2;
  want_first[7] = 0x8000000000000000;
  EventBits want_second{};
  want_second[8] = uint64_t{1} << 44;
  EventBits want_all = want_first;
  want_all[8] = want_second[8];
  EXPECT_EQ(first, want_first);
  EXPECT_EQ(second, want_second);
  EXPECT_EQ(all, want_all);
  EXPECT_EQ(first.size(), 10u);
}

TEST(SelectEventTest, WholeEventList) {
  const LevelOverrides none;
  EventBits tracer{}, all{};
  auto select = select_event(TelemetryEvent::WebhookError, none, Level::Trace, tracer, all);
  for (EventType t : EventType::all()) select(t);
  EXPECT_EQ(count(tracer), EventType::all().size() - 1);
  EXPECT_FALSE(has_event(tracer, EventType(TelemetryEvent::WebhookError).code()));

  EventBits info{}, unused{};
  auto at_info = select_event(std::nullopt, none, Level::Info, info, unused);
  std::size_t want = 0;
  for (EventType t : EventType::all()) {
    at_info(t);
    if (t.level() >= Level::Info) ++want;
  }
  EXPECT_EQ(count(info), want);
  EXPECT_GT(want, 0u);
  EXPECT_LT(want, EventType::all().size());
}

}  // namespace
}  // namespace v016::common::config::telemetry
