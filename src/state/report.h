// Report rows: what a run dropped, changed, truncated, clamped, skipped or
// failed, and what verification found.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/collection.h"
#include "model/explanation.h"
#include "state/enums.h"

namespace state {

// The report vocabulary belongs to the model; the state database stores it.
using model::Explanation;

struct ReportRow {
  // Assigned by SQLite on insert; ignored by the insert.
  std::optional<int64_t> id;
  int64_t run_id = 0;
  Severity severity = Severity::Info;
  // The name of a ReportCategory, kept as plain text.
  std::string category;
  // None for rows about global data and settings.
  std::optional<uint32_t> account_id;
  // The object's kind: a collection name or another kind name.
  std::optional<std::string> object;
  std::optional<int64_t> object_id;
  std::string message;
  std::optional<Explanation> explains;

  friend bool operator==(const ReportRow&, const ReportRow&) = default;
};

// The reply of insert_reports.
struct InsertedReports {
  uint64_t inserted = 0;
  uint64_t errors = 0;
  friend bool operator==(const InsertedReports&, const InsertedReports&) = default;
};

// An object that failed to copy, as listed from the error rows.
struct FailedObject {
  uint32_t account_id = 0;
  model::Collection collection = model::Collection::Email;
  uint32_t object_id = 0;
  friend bool operator==(const FailedObject&, const FailedObject&) = default;
};

struct ReportSummaryRow {
  Severity severity = Severity::Info;
  std::string category;
  int64_t count = 0;
  friend bool operator==(const ReportSummaryRow&, const ReportSummaryRow&) = default;
};

// The filter of report_rows; every empty field matches all rows.
struct ReportFilter {
  std::optional<int64_t> run;
  std::optional<Severity> severity;
  std::optional<std::string> category;
  std::optional<uint32_t> account;
  std::optional<uint64_t> limit;
  // Only rows without an account.
  bool global_only = false;
};

}  // namespace state
