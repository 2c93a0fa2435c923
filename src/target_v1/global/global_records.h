// Helpers of the version 1 global data writer: the size estimate of a JSON
// record, which it counts toward its commit points, and the report row of a
// spam model that an ordinary run does not write.
#pragma once

#include <cstdint>
#include <string>

#include "model/report_item.h"
#include "platform/json/json_fwd.h"

namespace target_v1::global {

// An object: the sum of its member names' lengths and member sizes; an
// array: the sum of its element sizes; a string: its length in bytes; null,
// a boolean or a number: 8. Saturates at 2^64 - 1.
uint64_t json_size(const platform::json::Json& value);

// "the spam model is written only by the final step, after verification
// passes", skipped, a warning about `object_name` ("spamClassifier" or
// "spamTrainer") with object id 0.
model::ReportItem spam_model_issue(std::string object_name);

}  // namespace target_v1::global
