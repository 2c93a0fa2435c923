// Turning a report item into a row of the state database's report table.
#pragma once

#include <cstdint>
#include <optional>

#include "model/report_item.h"
#include "state/report.h"

namespace migrate {

using ReportItem = model::ReportItem;
using ReportObject = model::ReportObject;

}  // namespace migrate

namespace migrate::orchestrator {

// The row of `item` for the run and account given (no id: the database
// assigns it). Documents name their collection and id; named objects their
// name and optional id; a blob becomes object "blob" with the message
// "{64 hex digits}: {message}".
state::ReportRow report_row_from_item(model::ReportItem item, int64_t run_id, std::optional<uint32_t> account_id);

}  // namespace migrate::orchestrator

namespace migrate {
using orchestrator::report_row_from_item;
}  // namespace migrate
