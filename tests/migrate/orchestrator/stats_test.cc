#include "migrate/orchestrator/stats.h"

#include <gtest/gtest.h>

#include "platform/json/json.h"
#include "platform/log/capture_sink.h"
#include "platform/log/logger.h"

namespace {

using migrate::orchestrator::stats::Counter;
using migrate::orchestrator::stats::RunStats;

TEST(RunStats, JsonHasTheTwentyOneCountersInByteOrder) {
  RunStats stats;
  auto json = stats.snapshot().to_json();
  ASSERT_EQ(json.size(), 21u);
  EXPECT_EQ(json.dump(),
            "{\"accounts_delta\":0,\"accounts_failed\":0,\"accounts_full\":0,\"accounts_removed\":0,"
            "\"accounts_unchanged\":0,\"accounts_wiped\":0,\"blob_bytes\":0,\"blobs_copied\":0,\"bytes_written\":0,"
            "\"emails_written\":0,\"errors\":0,\"global_deleted\":0,\"global_records\":0,\"issues\":0,"
            "\"log_rows\":0,\"objects_deleted\":0,\"objects_skipped\":0,\"objects_written\":0,"
            "\"registry_deleted\":0,\"registry_dropped\":0,\"registry_written\":0}");
}

TEST(RunStats, LargeCountersStayExact) {
  RunStats stats;
  stats.add(Counter::BlobBytes, (uint64_t{1} << 53) + 1);
  stats.add(Counter::Errors, 2);
  stats.add(Counter::Errors, 3);
  auto snap = stats.snapshot();
  EXPECT_EQ(snap[Counter::Errors], 5u);
  EXPECT_NE(snap.to_json().dump().find("\"blob_bytes\":9007199254740993"), std::string::npos);
}

TEST(RunStats, ProgressEventCarriesRunIdAndCountersInOrder) {
  auto sink = std::make_shared<platform::log::CaptureSink>();
  platform::log::global_logger().add_sink(sink);
  RunStats stats;
  stats.add(Counter::ObjectsWritten, 4);
  migrate::orchestrator::stats::emit_progress(stats.snapshot(), 9);
  platform::log::global_logger().set_max_level(platform::log::Level::Warn);
  migrate::orchestrator::stats::emit_progress(stats.snapshot(), 10);
  platform::log::global_logger().set_max_level(platform::log::Level::Info);
  platform::log::global_logger().remove_sink(sink);

  auto events = sink->events();
  ASSERT_EQ(events.size(), 1u);
  const auto& e = events[0];
  EXPECT_EQ(e.level, platform::log::Level::Info);
  EXPECT_EQ(e.target, "progress");
  EXPECT_EQ(e.module_path, "migrate::orchestrator::stats");
  EXPECT_EQ(e.message, "progress");
  ASSERT_EQ(e.fields.size(), 22u);
  EXPECT_EQ(e.fields[0].name, "run_id");
  EXPECT_EQ(std::get<int64_t>(e.fields[0].value), 9);
  EXPECT_EQ(e.fields[1].name, "objects_written");
  EXPECT_EQ(std::get<uint64_t>(e.fields[1].value), 4u);
  EXPECT_EQ(e.fields[21].name, "errors");
}

}  // namespace
