#include "v016/types/blob_id.h"

#include <vector>

#include "generic/codec/base32_custom.h"
#include "platform/codec/cursor.h"
#include "platform/codec/leb128.h"

namespace v016::types {

namespace base32 = generic::codec::base32_custom;

std::string BlobId::to_base32() const {
  std::vector<uint8_t> record;
  record.reserve(64);
  uint8_t flags = blob_class.kind == BlobClass::Kind::Document ? 0x10 : 0x20;
  // An encoding above 14 cannot be represented; it is capped so that it never
  // spills into the class bits.
  if (section) flags |= section->encoding >= 14 ? 0x0F : static_cast<uint8_t>(section->encoding + 1);
  record.push_back(flags);
  record.insert(record.end(), hash.begin(), hash.end());
  platform::codec::put_leb128(record, blob_class.account_id);
  if (blob_class.kind == BlobClass::Kind::Document) {
    record.push_back(blob_class.collection);
    platform::codec::put_leb128(record, blob_class.document_id);
  } else {
    platform::codec::put_leb128(record, blob_class.value);
  }
  if (section) {
    platform::codec::put_leb128(record, section->offset);
    platform::codec::put_leb128(record, section->size);
  }
  base32::Base32Writer writer;
  writer.write(record);
  return std::move(writer).finish();
}

std::optional<BlobId> BlobId::from_base32(std::string_view text) {
  // The longest record: flags, hash, 5 + 1 + 5 or 5 + 10 class bytes and two
  // 10-byte section numbers. Bytes beyond it are never looked at.
  constexpr size_t kMaxRecord = 1 + 32 + 15 + 20;
  std::vector<uint8_t> bytes;
  bytes.reserve(kMaxRecord);
  base32::Base32Reader reader(text);
  while (bytes.size() < kMaxRecord) {
    auto b = reader.next();
    if (!b) break;
    bytes.push_back(*b);
  }
  platform::codec::Cursor in(bytes);
  auto flags = in.read_u8();
  if (!flags) return std::nullopt;
  BlobId id;
  auto hash = in.read_bytes(32);
  if (!hash) return std::nullopt;
  std::copy(hash->begin(), hash->end(), id.hash.begin());
  auto account_id = in.read_leb128_u32();
  if (!account_id) return std::nullopt;
  if (*flags & 0x10) {
    auto collection = in.read_u8();
    if (!collection) return std::nullopt;
    auto document_id = in.read_leb128_u32();
    if (!document_id) return std::nullopt;
    id.blob_class = BlobClass::document(*account_id, *collection, *document_id);
  } else {
    auto value = in.read_leb128_u64();
    if (!value) return std::nullopt;
    id.blob_class = BlobClass::account(*account_id, *value);
  }
  id.section.reset();
  if (uint8_t nibble = *flags & 0x0F; nibble != 0) {
    auto offset = in.read_leb128_u64();
    if (!offset) return std::nullopt;
    auto size = in.read_leb128_u64();
    if (!size) return std::nullopt;
    id.section = BlobSection{*offset, *size, static_cast<uint8_t>(nibble - 1)};
  }
  return id;
}

}  // namespace v016::types
