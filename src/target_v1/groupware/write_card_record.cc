#include "target_v1/groupware/write_card_record.h"

#include "platform/codec/fixed.h"
#include "platform/hash/xxh3.h"
#include "target_v1/groupware/named_record.h"
#include "v1/groupware/byte_counter.h"
#include "v1/types/archived_string.h"

namespace target_v1::groupware {
namespace {

using platform::codec::put_fixed_le;
using v1::store::Bytes;

std::expected<std::size_t, std::string> lay_card_record_text(Bytes& out, std::string_view text) {
  return v1::types::lay_archived_string(out, text);
}

}  // namespace

std::expected<Bytes, std::string> ContactCardRecord::archive() const {
  Bytes out;
  out.reserve(256);
  auto laid_names = lay_record_names(out, names, [](const auto& n) { return n.container_id; });
  if (!laid_names) return std::unexpected(laid_names.error());
  const std::size_t names_at = *laid_names;
  auto uid_at = lay_card_record_text(out, uid);
  if (!uid_at) return std::unexpected(uid_at.error());
  std::size_t display_at = 0;
  if (display_name) {
    auto at = lay_card_record_text(out, *display_name);
    if (!at) return std::unexpected(at.error());
    display_at = *at;
  }
  if (names.empty()) {
    out.insert(out.end(), 8, 0);
  } else {
    put_fixed_le(out, static_cast<int32_t>(static_cast<int64_t>(names_at) - static_cast<int64_t>(out.size())));
    put_fixed_le(out, static_cast<uint32_t>(names.size()));
  }
  if (auto put = v1::types::put_archived_string(out, uid, out.size(), *uid_at); !put) {
    return std::unexpected(put.error());
  }
  out.push_back(display_name ? 1 : 0);
  if (display_name) {
    if (auto put = v1::types::put_archived_string(out, *display_name, out.size(), display_at); !put) {
      return std::unexpected(put.error());
    }
  } else {
    out.insert(out.end(), 8, 0);
  }
  put_fixed_le(out, created);
  put_fixed_le(out, modified);
  put_fixed_le(out, text_size);
  put_fixed_le(out, change_hash);
  put_fixed_le(out, flags);
  return out;
}

uint32_t ContactCardRecord::field_hash() const {
  Bytes in;
  put_named_record_fields(in, names, [](const auto& n) { return n.container_id; }, uid, display_name);
  put_fixed_le(in, created);
  put_fixed_le(in, modified);
  put_fixed_le(in, text_size);
  put_fixed_le(in, static_cast<uint16_t>(flags & ~uint16_t{0x3}));
  return static_cast<uint32_t>(platform::hash::xxh3_64(in));
}

std::string card_uid(const v1::quillet::VCard& card) {
  static const uint8_t uid_id = v1::quillet::VCardProperty::find("UID")->id;
  for (const auto& entry : card.entries) {
    if (entry.name.id != uid_id) continue;
    if (entry.values.empty()) return {};
    auto text = entry.values.front().as_text();
    return text ? std::string(*text) : std::string();
  }
  return {};
}

v1::quillet::VCardVersion card_version(const v1::quillet::VCard& card) {
  return card.version().value_or(v1::quillet::VCardVersion::V4_0);
}

uint32_t card_text_size(const v1::quillet::VCard& card, v1::quillet::VCardVersion version) {
  uint64_t size = 0;
  v1::groupware::ByteCounter counter(size);
  (void)card.write(counter, version);
  return static_cast<uint32_t>(size);
}

v1::store::Result<void> set_contact_card(const ContactCardRecord& record, std::optional<Bytes> card,
                                         v1::store::WriteBatch& batch) {
  auto archived = record.archive();
  if (!archived) {
    return std::unexpected(
        v1::store::Error(v1::trc::StoreEvent::DeserializeError).caused_by(TW_TRC_LOCATION).reason(archived.error()));
  }
  batch.set_archived(std::move(*archived), true);
  if (card) batch.set(v1::store::Property{2}, std::move(*card));
  return {};
}

}  // namespace target_v1::groupware
