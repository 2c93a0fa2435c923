// Turning a report item into a row of the state database's report table.
// The run's report recording calls this for every item a step produced.
#pragma once

#include <cstdint>
#include <optional>

#include "model/report_item.h"
#include "state/report.h"

namespace migrate {

using ReportItem = model::ReportItem;
using ReportObject = model::ReportObject;

// The row of `item` in run `run_id`, about account `account_id` (none for
// settings and global data); the database assigns the row id. The object
// becomes object and object id: a document its collection's name and id, a
// named object its name and optional id, a blob "blob" without id and with
// the message prefixed by "{64 hex digits}: ".
state::ReportRow report_row_from_item(ReportItem item, int64_t run_id, std::optional<uint32_t> account_id);

}  // namespace migrate
