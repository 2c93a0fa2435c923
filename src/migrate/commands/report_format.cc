#include <iterator>

#include <fmt/format.h>

#include "migrate/commands/json_out.h"
#include "migrate/commands/report.h"
#include "migrate/commands/text_columns.h"
#include "platform/json/json.h"
#include "platform/text/ascii.h"

namespace migrate::commands::report {
namespace {

using platform::json::Json;

template <class T>
std::string text_or_dash(const std::optional<T>& value) {
  return value ? fmt::format("{}", *value) : std::string("-");
}

template <class T>
Json json_or_null(const std::optional<T>& value) {
  return value ? Json(*value) : Json(nullptr);
}

std::string text_form(const std::vector<state::ReportRow>& rows) {
  std::string out;
  out.reserve(64 * rows.size() + 64);
  auto line = std::back_inserter(out);
  fmt::format_to(line, "{:<6} {:<8} {:<10} {:<10} {:<20} {:<20} message\n", "run", "severity", "category", "account",
                 "object", "id");
  for (const auto& row : rows) {
    fmt::format_to(line, "{:<6} {:<8} ", row.run_id, state::stored_name(row.severity));
    append_left(out, row.category, 10);
    fmt::format_to(line, " {:<10} ", text_or_dash(row.account_id));
    append_left(out, row.object ? std::string_view(*row.object) : std::string_view("-"), 20);
    fmt::format_to(line, " {:<20} {}\n", text_or_dash(row.object_id), row.message);
  }
  fmt::format_to(line, "{} rows\n", rows.size());
  return out;
}

std::string csv_form(const std::vector<state::ReportRow>& rows) {
  std::string out = "id,run,severity,category,account,object,object_id,message\n";
  auto line = std::back_inserter(out);
  for (const auto& row : rows) {
    if (row.id) fmt::format_to(line, "{}", *row.id);
    fmt::format_to(line, ",{},{},", row.run_id, state::stored_name(row.severity));
    write_csv_field(out, row.category);
    out += ',';
    if (row.account_id) fmt::format_to(line, "{}", *row.account_id);
    out += ',';
    if (row.object) write_csv_field(out, *row.object);
    out += ',';
    if (row.object_id) fmt::format_to(line, "{}", *row.object_id);
    out += ',';
    write_csv_field(out, row.message);
    out += '\n';
  }
  return out;
}

std::string json_form(const std::vector<state::ReportRow>& rows) {
  Json out = Json::array();
  for (const auto& row : rows) {
    out.push_back({{"account", json_or_null(row.account_id)},
                   {"category", row.category},
                   {"id", json_or_null(row.id)},
                   {"message", row.message},
                   {"object", json_or_null(row.object)},
                   {"object_id", json_or_null(row.object_id)},
                   {"run", row.run_id},
                   {"severity", state::stored_name(row.severity)}});
  }
  return compact_json(out) + "\n";
}

}  // namespace

void write_csv_field(std::string& out, std::string_view field) {
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
    out += field;
    return;
  }
  out += '"';
  for (char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

std::string format_rows(const std::vector<state::ReportRow>& rows, cli::ReportFormat format) {
  switch (format) {
    case cli::ReportFormat::Csv:
      return csv_form(rows);
    case cli::ReportFormat::Json:
      return json_form(rows);
    case cli::ReportFormat::Text:
      break;
  }
  return text_form(rows);
}

std::optional<model::Severity> parse_severity(std::string_view text) {
  const auto& names = state::EnumNames<model::Severity>::names;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The stored names are lower case.
    if (platform::text::equal_ignoring_ascii_case(text, names[i])) return static_cast<model::Severity>(i);
  }
  return std::nullopt;
}

}  // namespace migrate::commands::report
