// The version 1 blob id: the hash of a stored blob, its account, a class and
// up to nine sections. Its text is the base-32 byte form (lower case only)
// of this record:
//
//   record   := flags: u8, hash: byte[32], account_id: leb128 (< 2^32, <= 5 bytes),
//               class_data, first_section?, further?
//   flags    := bits 0..3: 0 without a section, else the first section's
//               encoding + 1 (15 for encodings of 14 and above);
//               0x10 class 1, 0x40 class 2, 0x20 written for class 0 (not
//               read); 0x80 further sections follow (only with a first one)
//   class_data    := class 0: number: leb128 (u64; a tenth byte must be 0 or 1)
//                  | class 1, 2: collection: u8, document_id: leb128 (< 2^32)
//   first_section := offset: leb128 (u64), size: leb128 (u64)
//   further       := count: u8 (1..8), { kind: u8 (1 or 2), offset: leb128, size: leb128 }[count]
//
// The record is at most 237 bytes. Characters after it are not examined.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace v1::types {

struct BlobClass {
  uint8_t kind = 0;          // 0, 1 or 2
  uint64_t number = 0;       // class 0 only
  uint8_t collection = 0;    // classes 1 and 2
  uint32_t document_id = 0;  // classes 1 and 2
  friend bool operator==(const BlobClass&, const BlobClass&) = default;
};

struct BlobSection {
  uint8_t encoding = 0;
  uint64_t offset = 0;
  uint64_t size = 0;
  friend bool operator==(const BlobSection&, const BlobSection&) = default;
};

struct BlobFurtherSection {
  uint8_t kind = 1;  // 1 or 2
  uint64_t offset = 0;
  uint64_t size = 0;
  friend bool operator==(const BlobFurtherSection&, const BlobFurtherSection&) = default;
};

struct BlobId {
  std::array<uint8_t, 32> hash{};
  uint32_t account_id = 0;
  BlobClass blob_class;
  std::optional<BlobSection> section;
  // Only with `section`; 1 to 8 entries.
  std::vector<BlobFurtherSection> further_sections;

  // The text form; the empty text when the record would exceed 242 bytes
  // (more than 8 further sections).
  std::string to_base32() const;
  static std::optional<BlobId> from_base32(std::string_view text);

  friend bool operator==(const BlobId&, const BlobId&) = default;
};

}  // namespace v1::types
