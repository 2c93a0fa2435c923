// The version 0.16 blob id: the hash of a stored blob, the class that says
// who holds it, and an optional section within it. Its text is the byte form
// of base-32 (generic/codec/base32_custom.h) over this record:
//
//   record     := flags: u8, hash: byte[32], account_id: leb128 (u32, <= 5 bytes),
//                 class_data, section_data?
//   flags      := bits 0..3: 0 without a section, else encoding + 1;
//                 0x10 for class Document, 0x20 written for class Account;
//                 readers choose the class by 0x10 alone
//   class_data := Document: collection: u8, document_id: leb128 (u32)
//               | Account:  value: leb128 (u64, <= 10 bytes)
//   section_data := offset: leb128 (u64), size: leb128 (u64)   (flags & 0x0F != 0)
//
// A u32 LEB128 whose fifth byte has bit 7 set, or a u64 one whose tenth byte
// has it, fails; higher bits are dropped. Characters after the record are
// ignored.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace v016::types {

struct BlobClass {
  enum class Kind : uint8_t { Account = 0, Document = 1 };

  Kind kind = Kind::Account;
  uint32_t account_id = 0;
  uint8_t collection = 0;    // Document only
  uint32_t document_id = 0;  // Document only
  uint64_t value = 0;        // Account only

  static BlobClass account(uint32_t account_id, uint64_t value) {
    return {Kind::Account, account_id, 0, 0, value};
  }
  static BlobClass document(uint32_t account_id, uint8_t collection, uint32_t document_id) {
    return {Kind::Document, account_id, collection, document_id, 0};
  }
  friend bool operator==(const BlobClass&, const BlobClass&) = default;
};

struct BlobSection {
  uint64_t offset = 0;
  uint64_t size = 0;
  uint8_t encoding = 0;  // 0 to 14
  friend bool operator==(const BlobSection&, const BlobSection&) = default;
};

struct BlobId {
  // The default blob id: a zero hash, class Account with every bit of both
  // numbers set, no section.
  std::array<uint8_t, 32> hash{};
  BlobClass blob_class = BlobClass::account(UINT32_MAX, UINT64_MAX);
  std::optional<BlobSection> section;

  std::string to_base32() const;
  // Nothing when the record is incomplete or a number runs too long.
  static std::optional<BlobId> from_base32(std::string_view text);

  friend bool operator==(const BlobId&, const BlobId&) = default;
};

}  // namespace v016::types
