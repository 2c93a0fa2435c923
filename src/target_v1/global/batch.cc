#include "target_v1/global/batch.h"

#include <algorithm>
#include <utility>

namespace target_v1::global {

writer::ObjectWriteBatch new_batch(std::optional<uint64_t> byte_limit) {
  writer::ObjectWriteBatch out;
  if (byte_limit) out.budget = std::max<uint64_t>(*byte_limit, 1);
  return out;
}

void account_record(writer::ObjectWriteBatch& batch, uint64_t size) { writer::finish_object(batch, size); }

model::ReportItem record_issue(std::string message, std::string object, uint64_t id) {
  model::ReportItem item;
  item.message = std::move(message);
  item.object = model::ReportObject::named(std::move(object), id);
  item.category = model::ReportCategory::Skipped;
  item.severity = model::Severity::Warning;
  item.disposition = 2;
  return item;
}

}  // namespace target_v1::global
