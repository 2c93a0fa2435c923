#include "v1/groupware/stored_objects.h"

#include <limits>

#include "platform/codec/fixed.h"
#include "platform/hash/xxh3.h"
#include "v1/quillet/archived.h"
#include "v1/types/archived_string.h"

namespace v1::groupware {
namespace {

using platform::codec::put_fixed_le;
template <class T>
using Encoded = std::expected<T, std::string>;

// Where a list's element array was laid (position in the archive, count).
struct StoredListPlace {
  std::size_t position = 0;
  std::size_t count = 0;
};

// Lays the bytes of a text that does not fit its field; gives the position
// the field will point at.
std::size_t lay_stored_text(Bytes& out, std::string_view text) {
  const std::size_t at = out.size();
  if (text.size() > types::kArchivedStringSize) out.insert(out.end(), text.begin(), text.end());
  return at;
}

Encoded<void> put_stored_text(Bytes& out, std::string_view text, std::size_t at) {
  return types::put_archived_string(out, text, out.size(), at);
}

std::size_t lay_stored_optional_text(Bytes& out, const std::optional<std::string>& text) {
  return text ? lay_stored_text(out, *text) : out.size();
}

Encoded<void> put_stored_optional_text(Bytes& out, const std::optional<std::string>& text, std::size_t at) {
  if (!text) {
    out.insert(out.end(), 1 + types::kArchivedStringSize, 0);
    return {};
  }
  out.push_back(1);
  return put_stored_text(out, *text, at);
}

Encoded<void> put_stored_list(Bytes& out, StoredListPlace place) {
  const int64_t rel = static_cast<int64_t>(place.position) - static_cast<int64_t>(out.size());
  if (rel < std::numeric_limits<int32_t>::min() || place.count > std::numeric_limits<uint32_t>::max()) {
    return std::unexpected(std::string("archive offset out of range"));
  }
  put_fixed_le(out, static_cast<int32_t>(rel));
  put_fixed_le(out, static_cast<uint32_t>(place.count));
  return {};
}

StoredListPlace lay_grants(Bytes& out, const std::vector<AclGrant>& grants) {
  const StoredListPlace place{out.size(), grants.size()};
  for (const AclGrant& g : grants) {
    put_fixed_le(out, g.account_id);
    put_fixed_le(out, g.grants);
  }
  return place;
}

StoredListPlace lay_u32_list(Bytes& out, const std::vector<uint32_t>& numbers) {
  const StoredListPlace place{out.size(), numbers.size()};
  for (uint32_t n : numbers) put_fixed_le(out, n);
  return place;
}

Encoded<StoredListPlace> lay_default_alerts(Bytes& out, const std::vector<DefaultAlert>& alerts) {
  std::vector<std::size_t> ids;
  ids.reserve(alerts.size());
  for (const DefaultAlert& a : alerts) ids.push_back(lay_stored_text(out, a.id));
  const StoredListPlace place{out.size(), alerts.size()};
  for (std::size_t i = 0; i < alerts.size(); ++i) {
    const DefaultAlert& a = alerts[i];
    if (auto r = put_stored_text(out, a.id, ids[i]); !r) return std::unexpected(std::move(r.error()));
    out.push_back(a.duration.neg ? 1 : 0);
    put_fixed_le(out, a.duration.weeks);
    put_fixed_le(out, a.duration.days);
    put_fixed_le(out, a.duration.hours);
    put_fixed_le(out, a.duration.minutes);
    put_fixed_le(out, a.duration.seconds);
    put_fixed_le(out, a.flags);
  }
  return place;
}

struct LaidCalendarPreference {
  std::size_t name = 0;
  std::size_t description = 0;
  std::size_t color = 0;
  quillet::ArchivedListPlace zone;
  StoredListPlace alerts;
};

Encoded<StoredListPlace> lay_calendar_preferences(Bytes& out, const std::vector<CalendarPreferences>& prefs) {
  std::vector<LaidCalendarPreference> laid(prefs.size());
  for (std::size_t i = 0; i < prefs.size(); ++i) {
    const CalendarPreferences& p = prefs[i];
    laid[i].name = lay_stored_text(out, p.name);
    laid[i].description = lay_stored_optional_text(out, p.description);
    laid[i].color = lay_stored_optional_text(out, p.color);
    if (const auto* custom = std::get_if<CustomZone>(&p.time_zone)) {
      auto zone = quillet::ICalendarArchiver(out).lay_components(custom->calendar.components);
      if (!zone) return std::unexpected(std::move(zone.error()));
      laid[i].zone = *zone;
    }
    auto alerts = lay_default_alerts(out, p.default_alerts);
    if (!alerts) return std::unexpected(std::move(alerts.error()));
    laid[i].alerts = *alerts;
  }
  const StoredListPlace place{out.size(), prefs.size()};
  for (std::size_t i = 0; i < prefs.size(); ++i) {
    const CalendarPreferences& p = prefs[i];
    put_fixed_le(out, p.account_id);
    if (auto r = put_stored_text(out, p.name, laid[i].name); !r) return std::unexpected(std::move(r.error()));
    if (auto r = put_stored_optional_text(out, p.description, laid[i].description); !r) {
      return std::unexpected(std::move(r.error()));
    }
    put_fixed_le(out, p.sort_order);
    if (auto r = put_stored_optional_text(out, p.color, laid[i].color); !r) return std::unexpected(std::move(r.error()));
    put_fixed_le(out, p.flags);
    out.push_back(static_cast<uint8_t>(p.time_zone.index()));
    if (const auto* known = std::get_if<KnownZone>(&p.time_zone)) {
      put_fixed_le(out, known->key);
      out.insert(out.end(), 6, 0);
    } else if (std::holds_alternative<CustomZone>(p.time_zone)) {
      if (auto r = quillet::ICalendarArchiver(out).put_list(laid[i].zone); !r) {
        return std::unexpected(std::move(r.error()));
      }
    } else {
      out.insert(out.end(), 8, 0);
    }
    if (auto r = put_stored_list(out, laid[i].alerts); !r) return std::unexpected(std::move(r.error()));
  }
  return place;
}

Encoded<StoredListPlace> lay_address_book_preferences(Bytes& out, const std::vector<AddressBookPreferences>& prefs) {
  std::vector<std::pair<std::size_t, std::size_t>> laid;
  laid.reserve(prefs.size());
  for (const AddressBookPreferences& p : prefs) {
    const std::size_t name = lay_stored_text(out, p.name);
    laid.emplace_back(name, lay_stored_optional_text(out, p.description));
  }
  const StoredListPlace place{out.size(), prefs.size()};
  for (std::size_t i = 0; i < prefs.size(); ++i) {
    const AddressBookPreferences& p = prefs[i];
    put_fixed_le(out, p.account_id);
    if (auto r = put_stored_text(out, p.name, laid[i].first); !r) return std::unexpected(std::move(r.error()));
    if (auto r = put_stored_optional_text(out, p.description, laid[i].second); !r) {
      return std::unexpected(std::move(r.error()));
    }
    put_fixed_le(out, p.sort_order);
  }
  return place;
}

// The writer's failure: "store.deserialize-error" with the encoder's text.
store::Error encode_failed(std::string reason, std::string_view location) {
  return store::Error(trc::StoreEvent::DeserializeError).caused_by(location).reason(std::move(reason));
}

void put_stored_length(Bytes& out, std::size_t n) { put_fixed_le(out, static_cast<uint64_t>(n)); }

}  // namespace

// --- Calendar ----------------------------------------------------------------------------

std::expected<Bytes, std::string> Calendar::archive() const {
  Bytes out;
  out.reserve(1024);
  const std::size_t name_at = lay_stored_text(out, name);
  auto prefs = lay_calendar_preferences(out, preferences);
  if (!prefs) return std::unexpected(std::move(prefs.error()));
  const StoredListPlace grants = lay_grants(out, acls);
  if (auto r = put_stored_text(out, name, name_at); !r) return std::unexpected(std::move(r.error()));
  if (auto r = put_stored_list(out, *prefs); !r) return std::unexpected(std::move(r.error()));
  if (auto r = put_stored_list(out, grants); !r) return std::unexpected(std::move(r.error()));
  put_fixed_le(out, supported_components);
  out.push_back(dav_flags);
  put_fixed_le(out, created);
  put_fixed_le(out, modified);
  return out;
}

store::Result<void> Calendar::store_archive(Calendar value, store::WriteBatch& batch) {
  auto bytes = value.archive();
  if (!bytes) return std::unexpected(encode_failed(std::move(bytes.error()), TW_TRC_LOCATION));
  batch.set_archived(std::move(*bytes), true);
  return {};
}

// --- AddressBook -------------------------------------------------------------------------

std::expected<Bytes, std::string> AddressBook::archive() const {
  Bytes out;
  out.reserve(1024);
  const std::size_t name_at = lay_stored_text(out, name);
  auto prefs = lay_address_book_preferences(out, preferences);
  if (!prefs) return std::unexpected(std::move(prefs.error()));
  const StoredListPlace subs = lay_u32_list(out, subscribers);
  const StoredListPlace grants = lay_grants(out, acls);
  if (auto r = put_stored_text(out, name, name_at); !r) return std::unexpected(std::move(r.error()));
  if (auto r = put_stored_list(out, *prefs); !r) return std::unexpected(std::move(r.error()));
  if (auto r = put_stored_list(out, subs); !r) return std::unexpected(std::move(r.error()));
  out.push_back(dav_flags);
  if (auto r = put_stored_list(out, grants); !r) return std::unexpected(std::move(r.error()));
  put_fixed_le(out, created);
  put_fixed_le(out, modified);
  return out;
}

store::Result<void> AddressBook::store_archive(AddressBook value, store::WriteBatch& batch) {
  auto bytes = value.archive();
  if (!bytes) return std::unexpected(encode_failed(std::move(bytes.error()), TW_TRC_LOCATION));
  batch.set_archived(std::move(*bytes), true);
  return {};
}

// --- FileNode ----------------------------------------------------------------------------

uint32_t FileNode::field_hash() const {
  Bytes in;
  in.push_back(static_cast<uint8_t>(kind.index()));
  put_fixed_le(in, parent_id);
  put_stored_length(in, name.size());
  in.insert(in.end(), name.begin(), name.end());
  if (const auto* file = std::get_if<FileContent>(&kind)) {
    put_stored_length(in, file->blob_hash.size());
    in.insert(in.end(), file->blob_hash.begin(), file->blob_hash.end());
    put_fixed_le(in, file->size);
    if (file->media_type) {
      in.push_back(1);
      put_stored_length(in, file->media_type->size());
      in.insert(in.end(), file->media_type->begin(), file->media_type->end());
    } else {
      in.push_back(0);
    }
    in.push_back(file->flag ? 1 : 0);
  } else if (const auto* text = std::get_if<TextNode>(&kind)) {
    put_stored_length(in, text->text.size());
    in.insert(in.end(), text->text.begin(), text->text.end());
  }
  const auto small = static_cast<uint8_t>((dav_flags >> 3) & 0x0F);
  in.push_back(small >= 1 && small <= 9 ? small : 0);
  return static_cast<uint32_t>(platform::hash::xxh3_64(in));
}

std::expected<Bytes, std::string> FileNode::archive() const {
  Bytes out;
  out.reserve(1024);
  const std::size_t name_at = lay_stored_text(out, name);
  std::size_t kind_at = out.size();
  if (const auto* file = std::get_if<FileContent>(&kind)) {
    kind_at = lay_stored_optional_text(out, file->media_type);
  } else if (const auto* text = std::get_if<TextNode>(&kind)) {
    kind_at = lay_stored_text(out, text->text);
  }
  const StoredListPlace numbers_at = lay_u32_list(out, numbers);
  const StoredListPlace grants = lay_grants(out, acls);
  put_fixed_le(out, parent_id);
  if (auto r = put_stored_text(out, name, name_at); !r) return std::unexpected(std::move(r.error()));
  const std::size_t kind_end = out.size() + 47;
  out.push_back(static_cast<uint8_t>(kind.index()));
  if (const auto* file = std::get_if<FileContent>(&kind)) {
    out.insert(out.end(), file->blob_hash.begin(), file->blob_hash.end());
    put_fixed_le(out, file->size);
    if (auto r = put_stored_optional_text(out, file->media_type, kind_at); !r) {
      return std::unexpected(std::move(r.error()));
    }
    out.push_back(file->flag ? 1 : 0);
  } else if (const auto* text = std::get_if<TextNode>(&kind)) {
    if (auto r = put_stored_text(out, text->text, kind_at); !r) return std::unexpected(std::move(r.error()));
  }
  out.resize(kind_end, 0);
  put_fixed_le(out, dav_flags);
  put_fixed_le(out, content_hash);
  put_fixed_le(out, created);
  put_fixed_le(out, modified);
  put_fixed_le(out, third_time);
  put_fixed_le(out, fourth_time);
  if (auto r = put_stored_list(out, numbers_at); !r) return std::unexpected(std::move(r.error()));
  if (auto r = put_stored_list(out, grants); !r) return std::unexpected(std::move(r.error()));
  return out;
}

store::Result<void> FileNode::store_archive(FileNode value, store::WriteBatch& batch) {
  value.content_hash = value.field_hash();
  auto bytes = value.archive();
  if (!bytes) return std::unexpected(encode_failed(std::move(bytes.error()), TW_TRC_LOCATION));
  batch.set_archived(std::move(*bytes), true);
  batch.last_check = value.content_hash;
  return {};
}

}  // namespace v1::groupware
