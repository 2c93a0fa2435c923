// Metadata containers: a document's stored metadata value ends with its
// check value and a marker byte,
//
//   container := body check:u32be marker:u8
//
// and is kept under the storage metadata class of the document (sub-kind 0:
// account 0x0E 0x00 collection document, subspace 'p'). A clear can be made
// conditional on the check value read before, so it fails when the stored
// container changed meanwhile.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "v1/store/write_batch.h"

namespace v1::common::storage {

// The class of a document's metadata container.
inline const v1::store::ValueClass kMetadataClass =
    v1::store::AccountIndexClass{v1::store::AccountIndexClass::Form::ByDocument, 0};

struct MetadataEntry {
  std::uint32_t has_check = 0;  // 1 when a check value was read
  std::uint32_t check = 0;
  std::uint32_t document = 0;  // filled in by the caller
  std::uint32_t size = 0;      // the container's length, 4294967295 when longer
  friend bool operator==(const MetadataEntry&, const MetadataEntry&) = default;
};

// The check value of a stored container; a value of 4 bytes or fewer has none.
MetadataEntry read_trailer(std::span<const std::uint8_t> value);

// Selects the entry's document and removes its container, on the condition
// that its check value is still the entry's when the entry has one.
void clear_document_metadata(v1::store::WriteBatch& batch, const MetadataEntry& entry);

// The key of one property value, without the subspace letter:
//   account:u32be collection:u8 field:u8 document:u32be
std::vector<std::uint8_t> property_key(std::uint32_t account_id, std::uint8_t collection, std::uint8_t field,
                                       std::uint32_t document_id);

}  // namespace v1::common::storage
