#include <gtest/gtest.h>

#include "migrate/commands/outstanding.h"

namespace migrate::commands::final_report {
namespace {

using model::Severity;

state::ReportRow row_outstanding(std::optional<int64_t> id, int64_t run, Severity severity, std::optional<uint32_t> account,
                     std::optional<std::string> object, std::optional<int64_t> object_id, std::string message = "m") {
  return {id, run, severity, "failed", account, std::move(object), object_id, std::move(message), std::nullopt};
}

std::vector<std::optional<int64_t>> ids(const std::vector<state::ReportRow>& rows) {
  std::vector<std::optional<int64_t>> out;
  for (const auto& r : rows) out.push_back(r.id);
  return out;
}

using Ids = std::vector<std::optional<int64_t>>;

TEST(OutstandingRows, NoRows) {
  auto out = outstanding_rows({}, {});
  EXPECT_TRUE(out.errors.empty());
  EXPECT_TRUE(out.warnings.empty());
  EXPECT_EQ(out.errors_left_out, 0u);
  EXPECT_EQ(out.others_left_out, 0u);
}

TEST(OutstandingRows, LaterReportOfTheSameObjectWins) {
  auto out = outstanding_rows({row_outstanding(9, 3, Severity::Warning, 7, "email", 12), row_outstanding(2, 1, Severity::Error, 7, "email", 12),
                               row_outstanding(5, 2, Severity::Error, 7, "email", 13)},
                              {});
  EXPECT_EQ(ids(out.errors), (Ids{5}));
  EXPECT_EQ(ids(out.warnings), (Ids{9}));
  EXPECT_EQ(out.errors_left_out, 1u);
  EXPECT_EQ(out.others_left_out, 0u);
}

TEST(OutstandingRows, RowsWithoutObjectIdCollapseByMessage) {
  auto out = outstanding_rows({row_outstanding(1, 1, Severity::Error, 4, "Domain", std::nullopt, "same"),
                               row_outstanding(3, 2, Severity::Error, 4, "Domain", std::nullopt, "same"),
                               row_outstanding(2, 2, Severity::Error, 4, "Domain", std::nullopt, "other"),
                               row_outstanding(std::nullopt, 2, Severity::Error, std::nullopt, std::nullopt, std::nullopt, "x"),
                               row_outstanding(4, 2, Severity::Error, 5, "Domain", std::nullopt, "same")},
                              {});
  EXPECT_EQ(ids(out.errors), (Ids{std::nullopt, 2, 3, 4}));
  EXPECT_EQ(out.errors_left_out, 1u);
}

TEST(OutstandingRows, GlobalDataOnlyFromCurrentRuns) {
  OutstandingContext context;
  context.current_runs = {5};
  auto out = outstanding_rows({row_outstanding(1, 4, Severity::Error, std::nullopt, "queuedMessage", 1),
                               row_outstanding(2, 4, Severity::Warning, std::nullopt, "queuedMessage", 2),
                               row_outstanding(3, 5, Severity::Error, std::nullopt, "queuedMessage", 3),
                               row_outstanding(4, 5, Severity::Info, std::nullopt, "Task", 4),
                               row_outstanding(5, 4, Severity::Error, std::nullopt, "task", 5),
                               row_outstanding(6, 4, Severity::Error, 1, "Task", 6)},
                              context);
  EXPECT_EQ(ids(out.errors), (Ids{3, 5, 6}));
  EXPECT_EQ(ids(out.warnings), (Ids{4}));
  EXPECT_EQ(out.errors_left_out, 1u);
  EXPECT_EQ(out.others_left_out, 1u);
}

TEST(OutstandingRows, SettingsObjectsRepairedSince) {
  OutstandingContext context;
  context.registry_states[{"Domain", 3}] = state::RegistryStatus::Ok;
  context.registry_states[{"Domain", 4}] = state::RegistryStatus::Error;
  context.registry_states[{"Mta", std::nullopt}] = state::RegistryStatus::Dropped;
  context.registry_states[{"Big", UINT64_MAX}] = state::RegistryStatus::Ok;
  auto out = outstanding_rows({row_outstanding(1, 1, Severity::Error, std::nullopt, "Domain", 3),
                               row_outstanding(2, 1, Severity::Error, std::nullopt, "Domain", 4),
                               row_outstanding(3, 1, Severity::Error, std::nullopt, "Domain", 5),
                               row_outstanding(4, 1, Severity::Error, std::nullopt, "Mta", std::nullopt),
                               row_outstanding(5, 1, Severity::Error, std::nullopt, "Big", -1)},
                              context);
  EXPECT_EQ(ids(out.errors), (Ids{2, 3}));
  EXPECT_EQ(out.errors_left_out, 3u);
}

TEST(OutstandingRows, ResolvedDocuments) {
  OutstandingContext context;
  const std::vector<state::ReportRow> rows = {row_outstanding(1, 1, Severity::Error, 7, "email", 12),
                                              row_outstanding(2, 1, Severity::Error, 7, "Email", 12),
                                              row_outstanding(3, 1, Severity::Error, 7, "email", 4294967296),
                                              row_outstanding(4, 1, Severity::Error, 8, "email", 12)};
  EXPECT_EQ(ids(outstanding_rows(rows, context).errors), (Ids{1, 2, 3, 4}));
  context.resolved.insert({7, model::Collection::Email, 12});
  context.resolved.insert({7, model::Collection::Email, 0});
  auto out = outstanding_rows(rows, context);
  EXPECT_EQ(ids(out.errors), (Ids{2, 3, 4}));
  EXPECT_EQ(out.errors_left_out, 1u);
}

}  // namespace
}  // namespace migrate::commands::final_report
