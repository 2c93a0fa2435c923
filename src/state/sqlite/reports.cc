// Report rows: inserted in batches with a de-duplication rule for rows that
// name an object, counted for the orchestrator, listed for the commands.
#include <fmt/format.h>

#include <limits>

#include "state/sqlite/state_db.h"

namespace state::sqlite {
namespace {

constexpr int64_t kReportIdMax = std::numeric_limits<uint32_t>::max();

Result<InsertedReports> insert_reports(Connection& c, const std::vector<ReportRow>& rows) {
  InsertedReports out;
  if (rows.empty()) return out;
  TW_TRY(Statement s, c.prepare(
                                "INSERT INTO report (run_id, severity, category, account_id, object, object_id, "
                                "message, explains)\n"
                                "SELECT ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8\n"
                                "WHERE ?5 IS NULL OR NOT EXISTS (\n"
                                "SELECT 1 FROM report WHERE run_id = ?1 AND object = ?5 AND object_id IS ?6\n"
                                "AND account_id IS ?4 AND severity = ?2 AND category = ?3 AND message = ?7\n"
                                "AND explains IS ?8)"));
  for (const auto& row : rows) {
    std::optional<std::string> explains;
    if (row.explains) explains = row.explains->to_text();
    TW_CHECK(s.bind_all({row.run_id, stored_name(row.severity), std::string_view(row.category),
                               opt_param(row.account_id), opt_param(row.object), opt_param(row.object_id),
                               std::string_view(row.message), opt_param(explains)}));
    TW_CHECK(s.run());
    s.reset();
    auto changed = static_cast<uint64_t>(c.changes());
    out.inserted += changed;
    if (row.severity == Severity::Error) out.errors += changed;
  }
  return out;
}

Result<ReportRow> read_report(const Statement& s) {
  ReportRow row;
  TW_TRY(row.id, s.column_opt_int64(0));
  TW_TRY(row.run_id, s.column_int64(1));
  TW_TRY(row.severity, s.column_enum<Severity>(2));
  TW_TRY(row.category, s.column_text(3));
  TW_TRY(std::optional<int64_t> account, s.column_opt_int_in(4, 0, kReportIdMax));
  if (account) row.account_id = static_cast<uint32_t>(*account);
  TW_TRY(row.object, s.column_opt_text(5));
  TW_TRY(row.object_id, s.column_opt_int64(6));
  TW_TRY(row.message, s.column_text(7));
  TW_TRY(std::optional<std::string> explains, s.column_opt_text(8));
  if (explains) row.explains = Explanation::parse(*explains);
  return row;
}

Result<int64_t> count(Statement& s) {
  TW_CHECK(s.step());
  return s.column_int64(0);
}

}  // namespace

Reply<InsertedReports> StateDb::insert_reports(std::vector<ReportRow> rows) const {
  return submit<InsertedReports>(
      [rows = std::move(rows)](Connection& c) { return sqlite::insert_reports(c, rows); });
}

Reply<int64_t> StateDb::count_object_errors(int64_t from_run, int64_t to_run, std::string object) const {
  return submit<int64_t>([=, object = std::move(object)](Connection& c) -> Result<int64_t> {
    TW_TRY(Statement s, c.prepare("SELECT COUNT(*) FROM report\n"
                                        "WHERE severity = 'error' AND account_id IS NULL AND object = ?3\n"
                                        "AND run_id >= ?1 AND run_id < ?2"));
    TW_CHECK(s.bind_all({from_run, to_run, std::string_view(object)}));
    return count(s);
  });
}

Reply<int64_t> StateDb::count_account_errors(int64_t after_run) const {
  return submit<int64_t>([=](Connection& c) -> Result<int64_t> {
    TW_TRY(Statement s,
                 c.prepare("SELECT COUNT(*) FROM report r JOIN account a ON a.account_id = r.account_id\n"
                           "WHERE r.severity = 'error' AND r.object IS NULL AND r.category = ?2\n"
                           "AND r.run_id > ?1 AND (a.full_run IS NULL OR r.run_id >= a.full_run)"));
    TW_CHECK(s.bind_all({after_run, stored_name(ReportCategory::Skipped)}));
    return count(s);
  });
}

Reply<std::vector<FailedObject>> StateDb::failed_objects(int64_t after_run, std::optional<FailedObject> start_after,
                                                         uint32_t limit) const {
  return submit<std::vector<FailedObject>>([=](Connection& c) -> Result<std::vector<FailedObject>> {
    TW_TRY(Statement s,
                 c.prepare("SELECT DISTINCT r.account_id, r.object, r.object_id FROM report r\n"
                           "JOIN account a ON a.account_id = r.account_id\n"
                           "WHERE r.severity = 'error' AND r.object IS NOT NULL AND r.object_id IS NOT NULL\n"
                           "AND r.run_id > ?1 AND (a.full_run IS NULL OR r.run_id >= a.full_run)\n"
                           "AND (r.account_id, r.object, r.object_id) > (?2, ?3, ?4)\n"
                           "ORDER BY r.account_id, r.object, r.object_id LIMIT ?5"));
    if (start_after) {
      TW_CHECK(s.bind_all({after_run, static_cast<int64_t>(start_after->account_id),
                                 model::collection_name(start_after->collection),
                                 static_cast<int64_t>(start_after->object_id), static_cast<int64_t>(limit)}));
    } else {
      TW_CHECK(s.bind_all({after_run, int64_t{-1}, std::string_view(""), int64_t{-1}, static_cast<int64_t>(limit)}));
    }
    std::vector<FailedObject> out;
    while (true) {
      TW_TRY(bool more, s.step());
      if (!more) return out;
      TW_TRY(std::string object, s.column_text(1));
      auto invalid = [&] {
        return std::unexpected(
            StateError::invalid_data(fmt::format("report row for object {} has no valid document id", object)));
      };
      auto collection = model::collection_from_name(object);
      if (!collection) return invalid();
      TW_TRY(int64_t object_id, s.column_int64(2));
      if (object_id < 0 || object_id > kReportIdMax) return invalid();
      TW_TRY(int64_t account, s.column_int_in(0, 0, kReportIdMax));
      out.push_back(FailedObject{static_cast<uint32_t>(account), *collection, static_cast<uint32_t>(object_id)});
    }
  });
}

Reply<std::vector<ReportSummaryRow>> StateDb::report_summary(std::optional<int64_t> run) const {
  return submit<std::vector<ReportSummaryRow>>([=](Connection& c) -> Result<std::vector<ReportSummaryRow>> {
    TW_TRY(Statement s,
                 c.prepare("SELECT severity, category, COUNT(*) FROM report WHERE (?1 IS NULL OR run_id = ?1)\n"
                           "GROUP BY severity, category ORDER BY severity, category"));
    TW_CHECK(s.bind_all({opt_param(run)}));
    std::vector<ReportSummaryRow> out;
    while (true) {
      TW_TRY(bool more, s.step());
      if (!more) return out;
      ReportSummaryRow row;
      TW_TRY(row.severity, s.column_enum<Severity>(0));
      TW_TRY(row.category, s.column_text(1));
      TW_TRY(row.count, s.column_int64(2));
      out.push_back(std::move(row));
    }
  });
}

Reply<std::vector<ReportRow>> StateDb::report_rows(ReportFilter filter) const {
  return submit<std::vector<ReportRow>>([filter = std::move(filter)](Connection& c) -> Result<std::vector<ReportRow>> {
    TW_TRY(Statement s,
                 c.prepare("SELECT id, run_id, severity, category, account_id, object, object_id, message, explains "
                           "FROM report\n"
                           "WHERE (?1 IS NULL OR run_id = ?1) AND (?2 IS NULL OR severity = ?2)\n"
                           "AND (?3 IS NULL OR category = ?3) AND (?4 IS NULL OR account_id = ?4)\n"
                           "AND (?6 = 0 OR account_id IS NULL)\n"
                           "ORDER BY id LIMIT ?5"));
    std::optional<std::string_view> severity;
    if (filter.severity) severity = stored_name(*filter.severity);
    int64_t limit = -1;
    if (filter.limit && *filter.limit <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
      limit = static_cast<int64_t>(*filter.limit);
    }
    TW_CHECK(s.bind_all({opt_param(filter.run),
                               severity ? Param(*severity) : Param(nullptr),
                               opt_param(filter.category),
                               opt_param(filter.account),
                               limit,
                               int64_t{filter.global_only ? 1 : 0}}));
    std::vector<ReportRow> out;
    while (true) {
      TW_TRY(bool more, s.step());
      if (!more) return out;
      TW_TRY(ReportRow row, read_report(s));
      out.push_back(std::move(row));
    }
  });
}

}  // namespace state::sqlite
