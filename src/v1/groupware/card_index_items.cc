#include "v1/groupware/card_index_items.h"

#include "v1/groupware/card_fingerprint.h"
#include "v1/groupware/checked_archive_reader.h"
#include "v1/groupware/index_items.h"
#include "v1/quillet/archived.h"
#include "v1/utils/canonical_email.h"

namespace v1::groupware {
namespace {

namespace st = v1::common::storage;

uint8_t email_property_member() {
  static const uint8_t member = quillet::VCardProperty::find("EMAIL")->id;
  return member;
}

st::IndexValue card_email_index_value(std::optional<std::string> address) {
  if (!address) return st::IndexValue::none();
  return st::IndexValue::bytes(Bytes(address->begin(), address->end()));
}

// The first two items from the content; the other two as for a card known
// by its size alone.
std::vector<IndexItem> card_items_from(uint32_t size, std::optional<std::string> address, uint64_t fingerprint) {
  std::vector<IndexItem> items = contact_card_index_items(size);
  items[0] = st::item::Index{1, card_email_index_value(std::move(address))};
  items[1] = st::item::SearchIndex{2, fingerprint};
  return items;
}

}  // namespace

std::optional<std::string> CardEmailValues::next() {
  if (!memory_.empty()) {
    while (position_ < memory_.size()) {
      const auto text = memory_[position_++].as_text();
      if (!text) continue;
      if (auto address = utils::canonical_email_address(*text)) return address;
    }
    return std::nullopt;
  }
  while (position_ < stored_count_) {
    const std::size_t at = stored_first_ + position_++ * kStoredCardValueSize;
    const auto text = quillet::ArchivedVCardValue(archive_, at).as_text();
    if (!text) continue;
    if (auto address = utils::canonical_email_address(*text)) return address;
  }
  return std::nullopt;
}

std::optional<std::string> card_first_email(const quillet::VCard& card) {
  for (const quillet::VCardEntry& entry : card.entries) {
    if (entry.name.is_other() || entry.name.id != email_property_member()) continue;
    if (auto address = CardEmailValues(entry.values).next()) return address;
  }
  return std::nullopt;
}

std::optional<std::string> stored_card_first_email(const v1::store::ArchivedRef& card) {
  const ByteView payload(card.archive.payload);
  const CheckedArchiveReader r(payload);
  auto entries = r.list(card.root_offset, kStoredCardEntrySize);
  if (!entries) return std::nullopt;
  for (std::size_t i = 0; i < entries->second; ++i) {
    const std::size_t e = entries->first + i * kStoredCardEntrySize;
    if (r.u8(e + 9) != email_property_member() + 1) continue;
    auto values = r.list(e + 26, kStoredCardValueSize);
    if (!values) continue;
    if (auto address = CardEmailValues(payload, values->first, values->second).next()) return address;
  }
  return std::nullopt;
}

std::vector<IndexItem> card_index_items(uint32_t size, const quillet::VCard& card) {
  return card_items_from(size, card_first_email(card), card_text_fingerprint(card));
}

std::vector<IndexItem> stored_card_index_items(uint32_t size, const v1::store::ArchivedRef& card) {
  return card_items_from(size, stored_card_first_email(card), stored_card_text_fingerprint(card));
}

}  // namespace v1::groupware
