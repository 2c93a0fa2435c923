#include "v1/trc/aggregate_row.h"

#include <optional>

namespace v1::trc {

Error undecodable_aggregate_row(uint64_t report_id, std::span<const uint8_t> key, std::string_view location) {
  return Error::corrupted_key(key, std::nullopt, location)
      .ctx(Key::Id, Value::uint(report_id))
      .ctx(Key::Details, Value::fixed(kUndecodableAggregateRow));
}

}  // namespace v1::trc
