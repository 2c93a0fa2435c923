#include <gtest/gtest.h>

#include "migrate/orchestrator/verify/explanation_index.h"
#include "migrate/orchestrator/verify/mismatch.h"
#include "migrate/orchestrator/verify/page_stream.h"
#include "migrate/orchestrator/verify/task_digests.h"

namespace {

using namespace migrate::orchestrator::verify;
using model::Explanation;

TEST(Mismatch, ListsAHundredAndCountsTheRest) {
  MismatchSink sink;
  MismatchRecorder rec(sink, model::Collection::Email);
  for (uint32_t i = 0; i < 150; ++i) rec.missing_in_target(i, i % 2 == 0);
  EXPECT_EQ(sink.items.size(), 100u);
  EXPECT_EQ(sink.mismatches, 150u);
  EXPECT_EQ(sink.unexplained, 75u);
  EXPECT_EQ(rec.not_listed(), 50u);
  EXPECT_EQ(sink.items[0].message, "present in the source but missing in the target");
  EXPECT_EQ(sink.items[0].object, model::ReportObject::document(model::Collection::Email, 0));
  EXPECT_EQ(sink.items[0].severity, model::Severity::Verify);
  EXPECT_EQ(sink.items[0].category, model::ReportCategory::Mismatch);
}

TEST(Mismatch, GlobalScopeSummary) {
  MismatchSink sink;
  MismatchRecorder rec(sink, model::GlobalGroup::Telemetry);
  for (uint64_t i = 0; i < 103; ++i) rec.global_mismatch("span", i, "differs", false);
  rec.summarise();
  ASSERT_EQ(sink.items.size(), 101u);
  EXPECT_EQ(sink.items.back().message, "3 more telemetry mismatches are not listed");
  EXPECT_EQ(sink.mismatches, 103u);

  MismatchSink small;
  MismatchRecorder few(small, model::GlobalGroup::Queue);
  few.global_mismatch("queuedMessage", 1, "x", true);
  few.summarise();
  EXPECT_EQ(small.items.size(), 1u);
  EXPECT_EQ(small.unexplained, 0u);
}

TEST(Mismatch, ChangelogAndExtraItems) {
  MismatchSink sink;
  MismatchRecorder rec(sink, model::Collection::FileNode);
  rec.changelog_mismatch(model::LogKind::VanishedEmail, "row 4 missing", true);
  rec.extra_in_target(9);
  EXPECT_EQ(sink.items[0].message, "changelog VanishedEmail: row 4 missing");
  EXPECT_EQ(sink.items[1].object, model::ReportObject::document(model::Collection::FileNode, 9));
  EXPECT_EQ(sink.unexplained, 1u);
  sink.push(model::ReportItem{});
  EXPECT_EQ(sink.mismatches, 3u);
  EXPECT_EQ(sink.unexplained, 2u);
}

state::ReportRow row(int64_t run, model::Severity sev, std::string category, std::optional<std::string> object,
                     std::optional<int64_t> id, std::optional<Explanation> e) {
  state::ReportRow r;
  r.run_id = run;
  r.severity = sev;
  r.category = std::move(category);
  r.object = std::move(object);
  r.object_id = id;
  r.explains = std::move(e);
  return r;
}

TEST(ExplanationIndex, BuildsFromWarningsAndErrorsInTheWindow) {
  using S = model::Severity;
  std::vector<state::ReportRow> rows = {
      row(5, S::Error, "failed", "email", 1, std::nullopt),
      row(5, S::Error, "changed", "email", 2, std::nullopt),
      row(5, S::Warning, "changed", "email", 5, Explanation::with_text(Explanation::Kind::Keyword, "$seen")),
      row(6, S::Warning, "changed", "email", 5, Explanation::with_text(Explanation::Kind::Keyword, "$seen")),
      row(5, S::Error, "skipped", "email", 3, std::nullopt),
      row(2, S::Warning, "changed", "email", 7, Explanation::simple(Explanation::Kind::DisplayName)),
      row(9, S::Error, "failed", "email", 8, std::nullopt),
      row(5, S::Error, "failed", "email", int64_t{1} << 32, std::nullopt),
      row(5, S::Error, "failed", "queuedMessage", 4, std::nullopt),
      row(5, S::Error, "failed", std::nullopt, std::nullopt, Explanation::log_row(3, 77)),
      row(5, S::Warning, "changed", std::nullopt, std::nullopt, Explanation::log_row(3, 78)),
  };
  auto index = ExplanationIndex::build(rows, RunWindow{3, 6});
  using C = model::Collection;
  ASSERT_EQ(index.lookup(C::Email, 1).size(), 1u);
  EXPECT_EQ(index.lookup(C::Email, 1)[0].kind, Explanation::Kind::Missing);
  EXPECT_TRUE(index.lookup(C::Email, 2).empty());
  ASSERT_EQ(index.lookup(C::Email, 5).size(), 1u);
  EXPECT_EQ(index.lookup(C::Email, 5)[0].text, "$seen");
  EXPECT_EQ(index.lookup(C::Email, 3).size(), 1u);
  EXPECT_TRUE(index.lookup(C::Email, 7).empty());   // before the window
  EXPECT_TRUE(index.lookup(C::Email, 8).empty());   // error after the window's end
  EXPECT_TRUE(index.has_log_row(3, 77));
  EXPECT_FALSE(index.has_log_row(3, 78));           // warnings never add log rows
}

RecordKey key(uint8_t sub, uint64_t id, std::vector<uint8_t> bytes) { return RecordKey{sub, id, std::move(bytes)}; }

TEST(PageStream, EnforcesAscendingKeysAcrossPages) {
  PageStream stream(model::GlobalGroup::Telemetry);
  stream.load({{key(0, 5, {'a'}), {}}, {key(0, 5, {'a', 'b'}), {}}, {key(0, 5, {'b'}), {}}});
  stream.load({{key(1, 1, {}), {}}, {key(1, 1, {}), {}}});
  for (int i = 0; i < 4; ++i) {
    auto r = stream.next_record();
    ASSERT_TRUE(r.has_value());
    ASSERT_TRUE(r->has_value()) << i;
  }
  auto refused = stream.next_record();
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().to_string(), "fatal error: telemetry pages are not in ascending order");
  auto end = stream.next_record();
  ASSERT_TRUE(end.has_value());
  EXPECT_FALSE(end->has_value());
}

}  // namespace

namespace {

TEST(TaskDigests, DigestsValidTasksAndRecordsTheOthers) {
  using Json = platform::json::Json;
  migrate::orchestrator::verify::TaskDigestContext ctx;
  ctx.canonicalize = [](std::string_view, std::optional<uint64_t>, const Json& v)
      -> std::expected<Json, model::Error> {
    if (v.contains("bad")) return std::unexpected(model::Error(model::ErrorClass::Account, "unknown field bad"));
    return v;
  };
  ctx.explained.insert({"Task", 2});
  std::map<uint64_t, Json> tasks;
  tasks[1] = Json{{"a", 1}};
  tasks[2] = Json{{"bad", true}};
  tasks[3] = Json{{"a", 1}, {"id", 7u}};
  migrate::orchestrator::verify::MismatchSink sink;
  migrate::orchestrator::verify::MismatchRecorder recorder(sink, model::GlobalGroup::Tasks);
  migrate::orchestrator::verify::task_digests(ctx, std::move(tasks), recorder);
  ASSERT_EQ(ctx.digests.size(), 2u);
  EXPECT_EQ(ctx.digests.at(1).digest, state::content_hash(std::string("{\"a\":1}")));
  EXPECT_EQ(ctx.digests.at(7).task_id, 3u);
  ASSERT_EQ(sink.items.size(), 1u);
  EXPECT_EQ(sink.items[0].message, "the converted source task is not a valid v1 task: unknown field bad");
  EXPECT_EQ(sink.items[0].object, model::ReportObject::named("Task", 2));
  EXPECT_EQ(sink.unexplained, 0u);
}

}  // namespace
