// The write batch of one global data call and the issue rows it returns.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/report_item.h"
#include "target_v1/write_context.h"

namespace target_v1::global {

// A writer batch with the target's byte limit raised to at least 1, or
// 4,000,000 bytes without one; no account selected.
writer::ObjectWriteBatch new_batch(std::optional<uint64_t> byte_limit);

// Counts one record put into the batch with `size` accounted bytes and
// places the commit points (writer::finish_object).
void account_record(writer::ObjectWriteBatch& batch, uint64_t size);

// A record that was not copied: a skipped warning about (object, id).
model::ReportItem record_issue(std::string message, std::string object, uint64_t id);

}  // namespace target_v1::global
