// The diagnostic event of an aggregate report row (a DMARC or TLS report's
// counter or policy row) that does not decode. The aggregation scans skip
// such a row; they form this event and discard it, so nothing is logged,
// counted or stored.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "v1/trc/error.h"

namespace v1::trc {

inline constexpr std::string_view kUndecodableAggregateRow = "Undecodable aggregate report row";

// "store.data-corruption" with exactly the pairs key = the key bytes,
// causedBy = `location`, id = `report_id` and details = "Undecodable
// aggregate report row", in that order; never a value pair.
// REQUIRES: `location` is a fixed text (TW_TRC_LOCATION of the check).
Error undecodable_aggregate_row(uint64_t report_id, std::span<const uint8_t> key, std::string_view location);

}  // namespace v1::trc
