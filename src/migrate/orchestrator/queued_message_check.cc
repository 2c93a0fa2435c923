#include "migrate/orchestrator/queued_message_check.h"

#include <algorithm>

#include <fmt/format.h>

namespace migrate::orchestrator::global {

bool check_queued_message_blob(const std::vector<model::BlobHash>& missing, std::vector<model::ReportItem>& items,
                               uint64_t message_id, const model::BlobHash& blob_hash) {
  if (missing.empty() || !std::binary_search(missing.begin(), missing.end(), blob_hash)) return true;
  model::ReportItem item;
  item.message = fmt::format("the message blob {} is missing in the source; the queued message was not copied",
                             model::blob_hash_hex(blob_hash));
  item.severity = model::Severity::Error;
  item.category = model::ReportCategory::Skipped;
  item.disposition = 2;
  item.object = model::ReportObject::named("queuedMessage", message_id);
  item.explanation = model::Explanation::simple(model::Explanation::Kind::Missing);
  items.push_back(std::move(item));
  return false;
}

}  // namespace migrate::orchestrator::global
