// Fix-ups that bring version 0.16 JSON forms to the version 1 shape; both
// leave a form that already has that shape unchanged, so they are applied in
// both copy directions.
#pragma once

#include "platform/json/json_fwd.h"

namespace migrate::orchestrator::tasks {

// A task whose "status" object is {"@type":"Retry", "createdAt": T, ...}
// without "firstFailedAt" gets "firstFailedAt": T (a copy). Every other value
// stays as it is.
void fill_retry_first_failed(platform::json::Json& task);

}  // namespace migrate::orchestrator::tasks

namespace migrate::orchestrator::global {

// The JSON form of a received report: "report"."dateRangeBegin" is removed
// and becomes "dateRangeStart" unless the report already has one (which then
// stays). Every other shape stays as it is. Records held in another form
// than JSON are not passed here.
void rename_report_date_range(platform::json::Json& record);

}  // namespace migrate::orchestrator::global
