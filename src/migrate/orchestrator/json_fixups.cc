#include "migrate/orchestrator/json_fixups.h"
#include "platform/json/json.h"

namespace migrate::orchestrator::tasks {

void fill_retry_first_failed(platform::json::Json& task) {
  if (!task.is_object()) return;
  auto status = task.find("status");
  if (status == task.end() || !status->is_object()) return;
  auto type = status->find("@type");
  if (type == status->end() || !type->is_string() || type->get_ref<const std::string&>() != "Retry") return;
  if (status->contains("firstFailedAt")) return;
  auto created = status->find("createdAt");
  if (created == status->end()) return;
  platform::json::Json copy = *created;
  (*status)["firstFailedAt"] = std::move(copy);
}

}  // namespace migrate::orchestrator::tasks

namespace migrate::orchestrator::global {

void rename_report_date_range(platform::json::Json& record) {
  if (!record.is_object()) return;
  auto report = record.find("report");
  if (report == record.end() || !report->is_object()) return;
  auto begin = report->find("dateRangeBegin");
  if (begin == report->end()) return;
  platform::json::Json value = std::move(*begin);
  report->erase(begin);
  if (!report->contains("dateRangeStart")) (*report)["dateRangeStart"] = std::move(value);
}

}  // namespace migrate::orchestrator::global
