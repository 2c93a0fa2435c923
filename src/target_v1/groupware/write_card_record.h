// The stored record of a contact card (property field 50):
//
//   record (51-byte root last, then check:u32be 00*8 0xE0; the commit
//   writes the change id into the eight bytes) :=
//     names:list<name> uid:text display_name:opt<text> created modified:i64
//     text_size:u32 change_hash:u32 flags:u16
//   name (12) := text container_id:u32
//   change hash := low32(XXH3-64(count:u32 (len:u64 bytes id:u32)* len:u64 uid
//                  (01 len:u64 bytes | 00) created modified size
//                  flags & ~3:u16)) ^ low32(XXH3-64(stored card))
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "v1/quillet/vcard.h"
#include "v1/store/bytes.h"
#include "v1/store/store_error.h"
#include "v1/store/write_batch.h"

namespace target_v1::groupware {

inline constexpr uint8_t kCardDictionary = 3;

struct CardName {
  std::string name;
  uint32_t container_id = 0;
};

struct ContactCardRecord {
  std::vector<CardName> names;
  std::string uid;
  std::optional<std::string> display_name;
  int64_t created = 0;
  int64_t modified = 0;
  uint32_t text_size = 0;
  uint32_t change_hash = 0;
  uint16_t flags = 0;

  std::expected<v1::store::Bytes, std::string> archive() const;
  // The hash of the record's fields (change hash without the stored card).
  uint32_t field_hash() const;
};

// The first value of the card's first UID entry as text; empty otherwise.
std::string card_uid(const v1::quillet::VCard& card);

// The card's version for measuring: that of its first VERSION entry, 4.0
// for any other value or without one.
v1::quillet::VCardVersion card_version(const v1::quillet::VCard& card);

// The length of the card's text in `version`; the bytes written before a
// failure when writing fails.
uint32_t card_text_size(const v1::quillet::VCard& card, v1::quillet::VCardVersion version);

// Sets the record (field 50) and, when given, the stored card (field 2) of
// the current document; "store.deserialize-error" when the record does not
// archive.
v1::store::Result<void> set_contact_card(const ContactCardRecord& record, std::optional<v1::store::Bytes> card,
                                         v1::store::WriteBatch& batch);

}  // namespace target_v1::groupware
