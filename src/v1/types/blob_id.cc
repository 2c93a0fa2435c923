#include "v1/types/blob_id.h"

#include "generic/codec/base32_custom.h"
#include "platform/codec/cursor.h"
#include "platform/codec/leb128.h"
#include "v1/types/base32.h"

namespace v1::types {
namespace {

constexpr size_t kBufferSize = 242;

// Reads the record's fields from the bytes the text decodes to, with the
// version 1 limits on LEB128 numbers.
class FieldReader {
 public:
  explicit FieldReader(std::string_view text) {
    Base32BitReader bits(text);
    while (bytes_.size() < kBufferSize) {
      auto b = bits.next();
      if (!b) break;
      bytes_.push_back(*b);
    }
    in_ = platform::codec::Cursor(bytes_);
  }

  std::optional<uint8_t> u8() { return in_.read_u8(); }

  // At most 5 bytes and below 2^32.
  std::optional<uint64_t> leb128_u32() {
    auto v = in_.read_leb128(5, 64);
    if (!v || *v > UINT32_MAX) return std::nullopt;
    return v;
  }

  // At most 10 bytes, the tenth only 0 or 1 (no bits above 64).
  std::optional<uint64_t> leb128_u64() {
    const size_t start = in_.position();
    auto v = in_.read_leb128(10, 64);
    if (v && in_.position() - start == 10 && bytes_[in_.position() - 1] > 1) return std::nullopt;
    return v;
  }

 private:
  std::vector<uint8_t> bytes_;
  platform::codec::Cursor in_;
};

}  // namespace

std::string BlobId::to_base32() const {
  std::vector<uint8_t> record;
  record.reserve(kBufferSize);
  uint8_t flags = blob_class.kind == 1 ? 0x10 : blob_class.kind == 2 ? 0x40 : 0x20;
  if (section) {
    flags |= section->encoding >= 14 ? 0x0F : static_cast<uint8_t>(section->encoding + 1);
    if (!further_sections.empty()) flags |= 0x80;
  }
  record.push_back(flags);
  record.insert(record.end(), hash.begin(), hash.end());
  platform::codec::put_leb128(record, account_id);
  if (blob_class.kind == 1 || blob_class.kind == 2) {
    record.push_back(blob_class.collection);
    platform::codec::put_leb128(record, blob_class.document_id);
  } else {
    platform::codec::put_leb128(record, blob_class.number);
  }
  if (section) {
    platform::codec::put_leb128(record, section->offset);
    platform::codec::put_leb128(record, section->size);
    if (!further_sections.empty()) {
      record.push_back(static_cast<uint8_t>(further_sections.size()));
      for (const BlobFurtherSection& s : further_sections) {
        record.push_back(s.kind);
        platform::codec::put_leb128(record, s.offset);
        platform::codec::put_leb128(record, s.size);
      }
    }
  }
  if (record.size() > kBufferSize) return {};
  generic::codec::base32_custom::Base32Writer writer;
  writer.write(record);
  return std::move(writer).finish();
}

std::optional<BlobId> BlobId::from_base32(std::string_view text) {
  FieldReader in(text);
  BlobId id;
  auto flags = in.u8();
  if (!flags) return std::nullopt;
  for (uint8_t& b : id.hash) {
    auto v = in.u8();
    if (!v) return std::nullopt;
    b = *v;
  }
  auto account_id = in.leb128_u32();
  if (!account_id) return std::nullopt;
  id.account_id = static_cast<uint32_t>(*account_id);
  if (*flags & 0x50) {
    id.blob_class.kind = (*flags & 0x40) ? 2 : 1;
    auto collection = in.u8();
    auto document_id = collection ? in.leb128_u32() : std::nullopt;
    if (!document_id) return std::nullopt;
    id.blob_class.collection = *collection;
    id.blob_class.document_id = static_cast<uint32_t>(*document_id);
  } else {
    auto number = in.leb128_u64();
    if (!number) return std::nullopt;
    id.blob_class.number = *number;
  }
  const uint8_t nibble = *flags & 0x0F;
  const bool further = (*flags & 0x80) != 0;
  if (nibble == 0) {
    if (further) return std::nullopt;
    return id;
  }
  auto offset = in.leb128_u64();
  auto size = offset ? in.leb128_u64() : std::nullopt;
  if (!size) return std::nullopt;
  id.section = BlobSection{static_cast<uint8_t>(nibble - 1), *offset, *size};
  if (further) {
    auto count = in.u8();
    if (!count || *count < 1 || *count > 8) return std::nullopt;
    for (uint8_t i = 0; i < *count; ++i) {
      auto kind = in.u8();
      if (!kind || (*kind != 1 && *kind != 2)) return std::nullopt;
      auto s_offset = in.leb128_u64();
      auto s_size = s_offset ? in.leb128_u64() : std::nullopt;
      if (!s_size) return std::nullopt;
      id.further_sections.push_back({*kind, *s_offset, *s_size});
    }
  }
  return id;
}

}  // namespace v1::types
