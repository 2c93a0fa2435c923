// Object listing and reads of the v1 source: the stored values of one
// collection of an account, fetched by key and handed unopened to the record
// decoder (records.h).
//
//   object value     'p' account:u32be collection:u8 50 document:u32be
//   companion value  e-mail 'c' field 71; calendar event and event
//                    notification 'p' field 1; contact card 'p' field 2
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "model/collection.h"
#include "model/result.h"
#include "source_v1/records.h"
#include "v1/store/store.h"
#include "v1/store/value_class.h"

namespace source_v1::objects {

// The value class of a collection's second value per document; none for
// the collections that keep only the object value.
std::optional<v1::store::ValueClass> companion_class(model::Collection collection);

// The next objects of the collection after document `after` (from the first
// when absent), ascending, at most max(limit, 1). The companion values of
// the page's whole id interval are read with one range scan.
model::Result<records::RecordPage> list_objects(const v1::store::Store& store, uint32_t account_id,
                                                model::Collection collection, std::optional<uint32_t> after,
                                                uint32_t limit);

// The objects of the listed documents; ids without an object value are left
// out, and only the found ones have their companion values read.
model::Result<records::RecordPage> read_objects(const v1::store::Store& store, uint32_t account_id,
                                                model::Collection collection, const std::vector<uint32_t>& ids);

// A scan position: the last listed document id as 4 big-endian bytes; any
// other length is a fatal "invalid v1 scan cursor".
model::Result<std::optional<uint32_t>> scan_cursor_id(const std::optional<std::vector<uint8_t>>& after);

}  // namespace source_v1::objects
