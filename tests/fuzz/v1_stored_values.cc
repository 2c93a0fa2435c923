// Fuzz target: the stored values of a version 1 store as the source reads
// them. The first byte selects the decoder (low six bits) and whether the
// first and the second value are sealed with a valid check value first
// (bits 7 and 6), so the trusted path that skips validation is reached too:
//
//   0..13  the record decoder of that collection (document 1; the second
//          value, when given, is its companion) and the stored object size
//   14, 15 participant identities, push subscriptions
//   16     a share notification record
//   17     a metadata container and a dead property value
//   18     a value block and the fixed-width values
//
// Then: first value (2-byte big-endian length), second value (the rest).
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "fuzz/v1_fuzz_input.h"
#include "model/collection.h"
#include "source_v1/dead.h"
#include "source_v1/pointers.h"
#include "source_v1/quota.h"
#include "source_v1/records.h"
#include "v1/store/archive.h"
#include "v1/store/share_notification.h"
#include "v1/types/metadata/dead_property_read.h"

namespace {

std::vector<uint8_t> sealed_value(std::vector<uint8_t> payload) {
  auto sealed = v1::store::Archive::seal(std::move(payload), std::numeric_limits<std::size_t>::max());
  return sealed ? std::move(*sealed) : std::vector<uint8_t>{};
}

void decode_dead_property_value(v1::store::ByteView value) {
  auto property = v1::types::metadata::decode_dead_property(value);
  if (property) {
    std::vector<source_v1::dead::DeadPropertyEvent> events;
    source_v1::dead::push_element_events(events, property->children);
    (void)source_v1::dead::attribute_text(std::nullopt, property->lang, property->attributes);
  }
  (void)v1::types::metadata::dead_property_text(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz_v1::FuzzInput in(data, size);
  const uint8_t selector = in.byte();
  std::vector<uint8_t> first = in.part();
  std::vector<uint8_t> second = in.rest_bytes();
  if ((selector & 0x80) != 0) first = sealed_value(std::move(first));
  if ((selector & 0x40) != 0) second = sealed_value(std::move(second));
  const v1::store::ByteView first_view(first);

  const uint8_t what = selector & 0x3F;
  if (what < model::COLLECTION_COUNT) {
    const auto collection = static_cast<model::Collection>(what);
    std::vector<source_v1::records::RecordInput> primary{{1, first}};
    std::vector<source_v1::records::RecordInput> secondary;
    if (!second.empty()) secondary.push_back({1, second});
    (void)source_v1::records::decode_records(7, collection, primary, secondary, nullptr);
    (void)source_v1::quota::stored_object_size(what, first_view);
    return 0;
  }
  switch (what) {
    case 14: (void)source_v1::pointers::decode_participant_identities(first_view); break;
    case 15: (void)source_v1::pointers::decode_push_subscriptions(first_view); break;
    case 16: (void)v1::store::ShareNotificationRecord::decode(first_view); break;
    case 17: {
      (void)v1::store::deserialize_versioned_bytes(first_view);
      decode_dead_property_value(v1::store::ByteView(second));
      break;
    }
    case 18: {
      (void)v1::store::Archive::unpack(first_view);
      (void)v1::store::deserialize_u64_value(first_view);
      (void)v1::store::deserialize_u32_value(first_view);
      break;
    }
    default: break;
  }
  return 0;
}
