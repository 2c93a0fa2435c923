#include "platform/log/logger.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "platform/json/json.h"
#include "platform/log/capture_sink.h"
#include "platform/log/file_sink.h"
#include "platform/log/log.h"
#include "platform/log/stream_sink.h"
#include "support/temp_dir.h"

namespace platform::log {
namespace {

// Leaves the global logger as it found it: no sinks, level Info.
class GlobalLoggerTest : public ::testing::Test {
 protected:
  void TearDown() override {
    global_logger().clear_sinks();
    global_logger().set_max_level(Level::Info);
  }
};

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST_F(GlobalLoggerTest, NothingIsEnabledWithoutSinks) {
  EXPECT_FALSE(enabled(Level::Error));
  auto sink = std::make_shared<CaptureSink>();
  global_logger().add_sink(sink);
  EXPECT_TRUE(enabled(Level::Error));
  global_logger().remove_sink(sink);
  EXPECT_FALSE(enabled(Level::Error));
}

TEST_F(GlobalLoggerTest, LevelFiltering) {
  auto sink = std::make_shared<CaptureSink>();
  global_logger().add_sink(sink);
  global_logger().set_max_level(Level::Warn);
  EXPECT_TRUE(enabled(Level::Error));
  EXPECT_TRUE(enabled(Level::Warn));
  EXPECT_FALSE(enabled(Level::Info));
  EXPECT_FALSE(enabled(Level::Trace));

  int built = 0;
  auto message = [&](const char* text) {
    ++built;
    return std::string(text);
  };
  TW_ERROR("t", message("e"), {"n", 1});
  TW_WARN("t", message("w"));
  TW_INFO("t", message("i"), {"n", built});
  TW_DEBUG("t", message("d"));
  TW_TRACE("t", message("tr"));
  info("t", "dropped");
  warn("t", "kept", {{"k", "v"}});
  EXPECT_EQ(built, 2);  // disabled events are not even formatted

  const auto events = sink->events();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].level, Level::Error);
  EXPECT_EQ(events[0].message, "e");
  EXPECT_EQ(events[0].target, "t");
  ASSERT_NE(events[0].field("n"), nullptr);
  EXPECT_EQ(std::get<int64_t>(*events[0].field("n")), 1);
  EXPECT_EQ(events[1].message, "w");
  EXPECT_EQ(events[2].message, "kept");
  EXPECT_EQ(std::get<std::string>(*events[2].field("k")), "v");

  global_logger().set_max_level(Level::Trace);
  TW_TRACE("t", message("tr"));
  EXPECT_EQ(sink->events().size(), 4u);
}

TEST_F(GlobalLoggerTest, EverySinkGetsTheEventInItsLayout) {
  std::ostringstream text, json;
  global_logger().add_sink(std::make_shared<StreamSink>(text, Format::Text));
  global_logger().add_sink(std::make_shared<StreamSink>(json, Format::Json, /*color=*/true));
  TW_INFO("progress", "progress", {"run_id", "r"}, {"objects_written", uint64_t{10}});

  auto t = lines_of(text.str());
  ASSERT_EQ(t.size(), 1u);
  EXPECT_TRUE(t[0].ends_with("  INFO progress: progress run_id=\"r\" objects_written=10")) << t[0];

  auto j = lines_of(json.str());
  ASSERT_EQ(j.size(), 1u);
  EXPECT_EQ(j[0].find('\x1b'), std::string::npos);  // JSON lines are never coloured
  auto parsed = platform::json::parse(j[0]);
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ((*parsed)["level"], "INFO");
  EXPECT_EQ((*parsed)["fields"]["objects_written"], 10);
}

TEST_F(GlobalLoggerTest, ConcurrentEventsStayWholeLines) {
  std::ostringstream out;
  global_logger().add_sink(std::make_shared<StreamSink>(out, Format::Json));
  constexpr int kThreads = 8, kEach = 400;
  const std::string padding(300, 'x');  // long lines make interleaving likely if it could happen
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) TW_INFO("t", padding, {"thread", t}, {"seq", i});
    });
  }
  for (auto& th : threads) th.join();

  const auto lines = lines_of(out.str());
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kEach));
  std::vector<int> next(kThreads, 0);
  for (const auto& line : lines) {
    auto j = platform::json::parse(line);
    ASSERT_TRUE(j.has_value()) << line;
    const int t = (*j)["fields"]["thread"].get<int>();
    EXPECT_EQ((*j)["fields"]["seq"].get<int>(), next[static_cast<std::size_t>(t)]++);  // per-thread order kept
    EXPECT_EQ((*j)["message"], padding);
  }
}

TEST(FileSink, AppendsJsonLinesWithMode) {
  tw::testing::TempDir dir;
  const std::string path = (dir.path() / "run-1-2.log").string();
  {
    std::ofstream(path) << "existing line\n";
  }
  auto sink = FileSink::open(path);
  ASSERT_TRUE(sink.has_value()) << sink.error();
  (*sink)->write(Event{Level::Info, "tarnwick_migrate", "started", {{"run_id", "r"}}, {}});
  (*sink)->flush();

  std::ifstream in(path);
  std::stringstream all;
  all << in.rdbuf();
  const auto lines = lines_of(all.str());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "existing line");
  EXPECT_EQ(lines[1],
            R"({"timestamp":"1970-01-01T00:00:00.000000Z","level":"INFO","target":"tarnwick_migrate",)"
            R"("message":"started","fields":{"run_id":"r"}})");

  const std::string fresh = (dir.path() / "fresh.log").string();
  ASSERT_TRUE(FileSink::open(fresh).has_value());
  struct stat st {};
  ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(FileSink, OpenFailureNamesThePath) {
  auto sink = FileSink::open("/nonexistent-dir/x.log");
  ASSERT_FALSE(sink.has_value());
  EXPECT_EQ(sink.error(), "/nonexistent-dir/x.log: No such file or directory");
}

TEST(FileSink, ConcurrentWritersThroughTwoHandles) {
  tw::testing::TempDir dir;
  const std::string path = (dir.path() / "shared.log").string();
  auto a = FileSink::open(path);
  auto b = FileSink::open(path);
  ASSERT_TRUE(a && b);
  const std::string padding(5000, 'y');
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    auto sink = t % 2 ? *a : *b;
    threads.emplace_back([sink, t, &padding] {
      for (int i = 0; i < 100; ++i) sink->write(Event{Level::Info, "t", padding, {{"thread", t}}, {}});
    });
  }
  for (auto& th : threads) th.join();
  std::ifstream in(path);
  std::stringstream all;
  all << in.rdbuf();
  const auto lines = lines_of(all.str());
  ASSERT_EQ(lines.size(), 400u);
  for (const auto& line : lines) ASSERT_TRUE(platform::json::parse(line).has_value());
}

}  // namespace
}  // namespace platform::log
