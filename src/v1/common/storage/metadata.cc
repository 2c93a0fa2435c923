#include "v1/common/storage/metadata.h"

#include <algorithm>

#include "platform/codec/fixed.h"

namespace v1::common::storage {

MetadataEntry read_trailer(std::span<const std::uint8_t> value) {
  MetadataEntry entry;
  entry.size = std::uint32_t(std::min<std::size_t>(value.size(), 0xFFFFFFFF));
  if (value.size() > 4) {
    const std::uint8_t* p = value.data() + value.size() - 5;
    entry.has_check = 1;
    entry.check = std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
  }
  return entry;
}

void clear_document_metadata(v1::store::WriteBatch& batch, const MetadataEntry& entry) {
  batch.with_document(entry.document);
  const v1::store::ValueClass cls = kMetadataClass;
  if (entry.has_check == 1)
    batch.assert_value(cls, v1::store::AssertValue::archive_check(entry.check, v1::store::AssertValue::ArchiveForm::Plain));
  batch.clear(cls);
}

std::vector<std::uint8_t> property_key(std::uint32_t account_id, std::uint8_t collection, std::uint8_t field,
                                       std::uint32_t document_id) {
  std::vector<std::uint8_t> key;
  key.reserve(10);
  platform::codec::put_u32_be(key, account_id);
  key.push_back(collection);
  key.push_back(field);
  platform::codec::put_u32_be(key, document_id);
  return key;
}

}  // namespace v1::common::storage
