// The check of the global data copy that refuses a queued message whose
// message blob the source lacks.
#pragma once

#include <cstdint>
#include <vector>

#include "model/blob.h"
#include "model/report_item.h"

namespace migrate::orchestrator::global {

// True when the message may be copied. When its blob is in `missing`
// (ascending), appends the report item that says why not and answers false.
bool check_queued_message_blob(const std::vector<model::BlobHash>& missing, std::vector<model::ReportItem>& items,
                               uint64_t message_id, const model::BlobHash& blob_hash);

}  // namespace migrate::orchestrator::global
