#include "platform/log/format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/json/json.h"

namespace platform::log {
namespace {

using namespace std::chrono;

system_clock::time_point fixed_time() {
  return sys_days{year{2026} / 12 / 16} + hours{21} + minutes{13} + seconds{12} + microseconds{123456};
}

Event sample_event() {
  return Event{Level::Info,
               "migrate::shutdown",
               "shutting down",
               {{"run_id", "r1"}, {"count", uint64_t{3}}, {"delta", -2}, {"ratio", 0.5}, {"whole", 1.0},
                {"ok", true}},
               fixed_time()};
}

TEST(LogFormat, Timestamp) {
  EXPECT_EQ(format_timestamp(fixed_time()), "2026-12-16T21:13:12.123456Z");
  EXPECT_EQ(format_timestamp(system_clock::time_point{}), "1970-01-01T00:00:00.000000Z");
}

TEST(LogFormat, TextLine) {
  EXPECT_EQ(format_text(sample_event(), false),
            "2026-12-16T21:13:12.123456Z  INFO migrate::shutdown: shutting down run_id=\"r1\" count=3 delta=-2 "
            "ratio=0.5 whole=1.0 ok=true");
  Event e{Level::Error, "tarnwick_migrate", "command failed", {}, fixed_time()};
  EXPECT_EQ(format_text(e, false), "2026-12-16T21:13:12.123456Z ERROR tarnwick_migrate: command failed");
}

TEST(LogFormat, ColourOnlyOnRequest) {
  const Event e = sample_event();
  EXPECT_EQ(format_text(e, false).find('\x1b'), std::string::npos);
  const std::string coloured = format_text(e, true);
  EXPECT_EQ(coloured,
            "\x1b[2m2026-12-16T21:13:12.123456Z\x1b[0m \x1b[32m INFO\x1b[0m \x1b[2mmigrate::shutdown:\x1b[0m "
            "shutting down run_id=\"r1\" count=3 delta=-2 ratio=0.5 whole=1.0 ok=true");
  Event err{Level::Error, "t", "m", {}, fixed_time()};
  EXPECT_NE(format_text(err, true).find("\x1b[31mERROR"), std::string::npos);
  EXPECT_EQ(format_json(e).find('\x1b'), std::string::npos);
}

TEST(LogFormat, TextKeepsOneLineAndEscapesControls) {
  Event e{Level::Warn, "t", "two\nlines \x1b[31mred\x1b[0m \xC2\x9B tab\t", {{"error", "a\"b\nc"}}, fixed_time()};
  const std::string line = format_text(e, false);
  EXPECT_EQ(line.find('\n'), std::string::npos);
  EXPECT_EQ(line.find('\x1b'), std::string::npos);
  EXPECT_EQ(line,
            "2026-12-16T21:13:12.123456Z  WARN t: two\\nlines \\u001b[31mred\\u001b[0m \\u009b tab\\t "
            "error=\"a\\\"b\\nc\"");
}

TEST(LogFormat, JsonLine) {
  EXPECT_EQ(format_json(sample_event()),
            R"({"timestamp":"2026-12-16T21:13:12.123456Z","level":"INFO","target":"migrate::shutdown",)"
            R"("message":"shutting down","fields":{"run_id":"r1","count":3,"delta":-2,"ratio":0.5,"whole":1.0,)"
            R"("ok":true}})");
  Event bare{Level::Trace, "progress", "progress", {}, fixed_time()};
  EXPECT_EQ(format_json(bare),
            R"({"timestamp":"2026-12-16T21:13:12.123456Z","level":"TRACE","target":"progress",)"
            R"("message":"progress","fields":{}})");
}

TEST(LogFormat, JsonIsAlwaysValid) {
  Event e{Level::Debug,
          "t\"x",
          "bad \xFF\xFE utf8, \xED\xA0\x80 surrogate, ok \xC3\xA9 \xF0\x9F\x98\x80, ctl \x01\x7F",
          {{"nan", std::numeric_limits<double>::quiet_NaN()},
           {"inf", -std::numeric_limits<double>::infinity()},
           {"big", UINT64_MAX},
           {"min", INT64_MIN},
           {"path", "/tmp/\xFFx"}},
          fixed_time()};
  const std::string line = format_json(e);
  auto parsed = platform::json::parse(line);
  ASSERT_TRUE(parsed.has_value()) << parsed.error().text() << "\n" << line;
  const auto& j = *parsed;
  EXPECT_EQ(j["target"], "t\"x");
  EXPECT_EQ(j["message"].get<std::string>(),
            "bad \xEF\xBF\xBD\xEF\xBF\xBD utf8, \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD surrogate, ok \xC3\xA9 "
            "\xF0\x9F\x98\x80, ctl \x01\x7F");
  EXPECT_EQ(j["fields"]["nan"], "NaN");
  EXPECT_EQ(j["fields"]["inf"], "-inf");
  EXPECT_EQ(j["fields"]["big"].get<uint64_t>(), UINT64_MAX);
  EXPECT_EQ(j["fields"]["min"].get<int64_t>(), INT64_MIN);
  EXPECT_EQ(j["fields"]["path"], "/tmp/\xEF\xBF\xBDx");
}

TEST(LogFormat, FieldKinds) {
  const Field fields[] = {{"a", 1}, {"b", 1u}, {"c", int8_t{-1}}, {"d", std::size_t{7}}, {"e", 1.5f},
                          {"f", false}, {"g", std::string("s")}, {"h", std::string_view("v")}, {"i", "lit"}};
  EXPECT_TRUE(std::holds_alternative<int64_t>(fields[0].value));
  EXPECT_TRUE(std::holds_alternative<uint64_t>(fields[1].value));
  EXPECT_EQ(std::get<int64_t>(fields[2].value), -1);
  EXPECT_TRUE(std::holds_alternative<uint64_t>(fields[3].value));
  EXPECT_TRUE(std::holds_alternative<double>(fields[4].value));
  EXPECT_TRUE(std::holds_alternative<bool>(fields[5].value));
  EXPECT_EQ(std::get<std::string>(fields[6].value), "s");
  EXPECT_EQ(std::get<std::string>(fields[7].value), "v");
  EXPECT_EQ(std::get<std::string>(fields[8].value), "lit");
}

TEST(LogLevel, Names) {
  for (Level l : {Level::Error, Level::Warn, Level::Info, Level::Debug, Level::Trace}) {
    EXPECT_EQ(parse_level(level_name(l)), l);
  }
  EXPECT_EQ(level_name(Level::Warn), "warn");
  EXPECT_EQ(level_label(Level::Warn), "WARN");
  EXPECT_EQ(parse_level("WARN"), std::nullopt);
  EXPECT_EQ(parse_level("warning"), std::nullopt);
}

}  // namespace
}  // namespace platform::log
