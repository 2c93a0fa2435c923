#include <iterator>
#include <limits>

#include <fmt/format.h>

#include "migrate/commands/json_out.h"
#include "migrate/commands/status.h"
#include "migrate/commands/text_columns.h"
#include "platform/json/json.h"
#include "platform/text/decimal.h"

namespace migrate::commands::status {
namespace {

bool is_time_key(state::MetaKey key) {
  return key == state::MetaKey::CreatedAt || key == state::MetaKey::FinalDone;
}

int64_t saturating_sub(int64_t a, int64_t b) {
  int64_t out = 0;
  if (__builtin_sub_overflow(a, b, &out)) {
    return b < 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
  }
  return out;
}

bool is_zero_counter(const platform::json::Json& value) {
  if (value.is_number_unsigned()) return value.get<uint64_t>() == 0;
  if (value.is_number_integer()) return value.get<int64_t>() == 0;
  return false;
}

// "key=value, ..." over the entries of a stats object that are not the
// integer 0; empty when the stats are absent, not an object, or all zero.
std::string stats_line(const std::optional<std::string>& stats) {
  std::string line;
  if (!stats) return line;
  auto parsed = platform::json::parse(*stats);
  if (!parsed || !parsed->is_object()) return line;
  for (auto it = parsed->begin(); it != parsed->end(); ++it) {
    if (is_zero_counter(it.value())) continue;
    if (!line.empty()) line += ", ";
    fmt::format_to(std::back_inserter(line), "{}={}", it.key(),
                   compact_json(it.value()));
  }
  return line;
}

void write_meta(std::string& out, const StatusRecord& record) {
  bool final_done = false;
  for (const auto& [key, value] : record.meta) {
    fmt::format_to(std::back_inserter(out), "{:<22} ", state::stored_name(key));
    const auto seconds = is_time_key(key) ? platform::text::parse_signed_decimal(value) : std::nullopt;
    if (seconds) {
      write_utc_timestamp(out, *seconds);
    } else {
      out += value;
    }
    out += '\n';
    if (key == state::MetaKey::FinalDone) final_done = true;
  }
  if (!final_done) fmt::format_to(std::back_inserter(out), "{:<22} not done\n", "final_done");
}

void write_accounts(std::string& out, const StatusRecord& record) {
  int64_t total = 0;
  for (const auto& [phase, count] : record.phases) total += count;
  fmt::format_to(std::back_inserter(out), "\nAccounts: {}\n", total);
  for (const auto& [phase, count] : record.phases) {
    fmt::format_to(std::back_inserter(out), "  {:<12} {:>10}\n", state::stored_name(phase), count);
  }
  if (record.failed.empty()) return;
  out += "\nAccounts in error:\n";
  for (const auto& account : record.failed) {
    fmt::format_to(std::back_inserter(out), "  {:>10}  attempts {:<3} {}\n", account.account_id, account.attempts,
                   account.last_error.value_or(""));
  }
}

void write_runs(std::string& out, const StatusRecord& record) {
  out += "\nRecent runs:\n";
  if (record.runs.empty()) out += "  none\n";
  for (const auto& run : record.runs) {
    fmt::format_to(std::back_inserter(out), "  #{:<5} {:<12} {:<12} started ", run.id, state::stored_name(run.mode),
                   state::stored_name(run.status));
    write_utc_timestamp(out, run.started_at);
    if (run.finished_at) {
      fmt::format_to(std::back_inserter(out), "  took {}s", saturating_sub(*run.finished_at, run.started_at));
    }
    out += '\n';
    const std::string stats = stats_line(run.stats);
    if (!stats.empty()) fmt::format_to(std::back_inserter(out), "         {}\n", stats);
  }
}

}  // namespace

void write_report_summary(std::string& out, std::string_view title,
                          const std::vector<state::ReportSummaryRow>& rows) {
  fmt::format_to(std::back_inserter(out), "\n{}:\n", title);
  if (rows.empty()) out += "  none\n";
  for (const auto& row : rows) {
    fmt::format_to(std::back_inserter(out), "  {:<8} ", state::stored_name(row.severity));
    append_left(out, row.category, 12);
    fmt::format_to(std::back_inserter(out), " {:>10}\n", row.count);
  }
}

std::string status_text(const StatusRecord& record) {
  std::string out;
  if (!record.state.empty()) fmt::format_to(std::back_inserter(out), "State database: {}\n", record.state);
  write_meta(out, record);
  write_accounts(out, record);
  write_runs(out, record);
  write_report_summary(out, "Reports in the latest run", record.latest_summary);
  write_report_summary(out, "Reports in all runs", record.all_summary);
  return out;
}

}  // namespace migrate::commands::status
