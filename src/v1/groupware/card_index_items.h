// The index items of a contact card built from its content, in memory or
// from its stored entries (the two builds give equal items):
//   Index(1, first canonical e-mail address or none)
//   SearchIndex(2, text fingerprint) Quota(size) LogItem(3)
// The address is the first value of the card's EMAIL entries, in entry and
// value order, that `v1::utils::canonical_email_address` accepts: a text
// value as it is, a sex, grammatical gender or kind value as its keyword, a
// list of texts by its first text; other values are skipped. The
// fingerprint is that of card_fingerprint.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "v1/common/storage/index_builder.h"
#include "v1/quillet/vcard.h"
#include "v1/store/archive_access.h"

namespace v1::groupware {

// The remaining values of one EMAIL entry, walked for e-mail addresses.
class CardEmailValues {
 public:
  explicit CardEmailValues(std::span<const quillet::VCardValue> values) : memory_(values) {}
  // `count` stored 19-byte values from `first` of a checked stored card.
  CardEmailValues(v1::store::ByteView archive, std::size_t first, std::size_t count)
      : archive_(archive), stored_first_(first), stored_count_(count) {}

  // The next value that is an acceptable address, in canonical form; none
  // when the entry's values are used up.
  std::optional<std::string> next();

 private:
  std::span<const quillet::VCardValue> memory_;
  v1::store::ByteView archive_;
  std::size_t stored_first_ = 0;
  std::size_t stored_count_ = 0;
  std::size_t position_ = 0;
};

// The card's first canonical e-mail address, or none.
std::optional<std::string> card_first_email(const quillet::VCard& card);
// REQUIRES: `card` came from contact::storage::read_archived.
std::optional<std::string> stored_card_first_email(const v1::store::ArchivedRef& card);

std::vector<v1::common::storage::IndexItem> card_index_items(uint32_t size, const quillet::VCard& card);
// REQUIRES: `card` came from contact::storage::read_archived.
std::vector<v1::common::storage::IndexItem> stored_card_index_items(uint32_t size,
                                                                    const v1::store::ArchivedRef& card);

}  // namespace v1::groupware
