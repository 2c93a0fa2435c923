// Decoding of the groupware records (layouts in records_groupware.h).
#include "source_v016/records_groupware.h"

#include <fmt/format.h>

#include "adapter_v016/store_error.h"
#include "generic/store/archive_validator.h"
#include "generic/trc/location.h"
#include "platform/codec/fixed.h"
#include "platform/try.h"
#include "source_v016/field_reader.h"
#include "source_v016/records.h"
#include "source_v016/store_access.h"
#include "source_v016/vcard_archive.h"
#include "v016/quillet/vcard.h"
#include "v016/quillet/writer.h"
#include "v016/quillet/zone_names.h"
#include "v016/store/archive_access.h"

namespace source_v016 {

model::Error invalid_data_error(std::string_view reason) {
  return model::Error(model::ErrorClass::Account, fmt::format("invalid v0.16 data: {}", reason));
}

model::Error vcard_write_error() { return invalid_data_error("vCard could not be written"); }

model::Error unknown_time_zone_error(uint16_t zone) {
  return invalid_data_error(fmt::format("unknown time zone id {}", zone));
}

namespace records {
namespace {

namespace q = v016::quillet;
using generic::store::ArchiveValidator;
using platform::codec::decode_fixed_le;
using v016::store::ByteView;
using v016::trc::Key;
using v016::trc::StoreEvent;
using v016::trc::Value;

template <class T>
T rd_records_groupware(ByteView p, std::size_t pos) {
  return decode_fixed_le<T>(p.data() + pos);
}

struct Root {
  ByteView p;
  std::size_t r;
};

// The root of a stored value: a value with a check value is trusted (only
// its length is tested); one without is validated in full by `check`.
template <class Check>
model::Result<Root> access(const v016::store::Archive& archive, std::size_t size, std::size_t align, Check&& check) {
  const ByteView p = archive.payload.view();
  if (archive.version.has_check()) {
    if (p.size() < size) {
      return std::unexpected(adapter_v016::into_model_error(
          v016::store::Error(StoreEvent::DataCorruption)
              .details(fmt::format("Archive size mismatch, expected {} bytes but got {} bytes.", size, p.size()))
              .ctx(Key::Value, Value::from_bytes(p))
              .caused_by(TW_TRC_LOCATION)));
    }
  } else {
    ArchiveValidator v(p);
    std::size_t r = 0;
    if (v.root(size, align, r)) check(v, r);
    if (!v.ok()) {
      return std::unexpected(adapter_v016::into_model_error(v016::store::Error(StoreEvent::DeserializeError)
                                                  .ctx(Key::Value, Value::from_bytes(p))
                                                  .ctx(Key::Details, Value::fixed("Archive access failed"))
                                                  .caused_by(TW_TRC_LOCATION)
                                                  .ctx(Key::Reason, Value::fixed("invalid groupware archive"))));
    }
  }
  return Root{p, p.size() - size};
}

struct Items {
  std::size_t start = 0;
  uint32_t count = 0;
};

std::optional<Items> items_records_groupware(ByteView p, std::size_t pos, std::size_t size) {
  const auto bytes = v016::store::archived_list(p, pos, size);
  if (!bytes) return std::nullopt;
  return Items{static_cast<std::size_t>(bytes->data() - p.data()), rd_records_groupware<uint32_t>(p, pos + 4)};
}

// Decoding of a trusted or checked value: the first part that lies outside
// the payload stops it.
class Reader {
 public:
  explicit Reader(ByteView p) : p_(p) {}
  bool ok() const { return ok_; }

  std::string text(std::size_t pos) {
    auto t = ok_ ? archived_text(p_, pos) : std::nullopt;
    if (!t) ok_ = false;
    return t ? std::move(*t) : std::string();
  }
  std::optional<std::string> optional_text(std::size_t tag, std::size_t pos) {
    if (!ok_ || p_[tag] != 1) return std::nullopt;
    return text(pos);
  }
  Items list(std::size_t pos, std::size_t size) {
    auto it = ok_ ? items_records_groupware(p_, pos, size) : std::nullopt;
    if (!it) ok_ = false;
    return it.value_or(Items{});
  }
  std::string bytes(std::size_t pos) {
    auto b = ok_ ? v016::store::archived_bytes(p_, pos) : std::nullopt;
    if (!b) {
      ok_ = false;
      return {};
    }
    return std::string(reinterpret_cast<const char*>(b->data()), b->size());
  }
  template <class T>
  T take(std::optional<T> v) {
    if (!v) ok_ = false;
    return v ? std::move(*v) : T{};
  }
  std::vector<AclEntry> acls(std::size_t pos) {
    const Items it = list(pos, 16);
    std::vector<AclEntry> out;
    out.reserve(it.count);
    for (uint32_t i = 0; i < it.count; ++i) {
      const std::size_t a = it.start + i * 16;
      out.emplace_back(rd_records_groupware<uint32_t>(p_, a), rd_records_groupware<uint64_t>(p_, a + 8));
    }
    return out;
  }
  std::vector<Href> hrefs(std::size_t pos) {
    const Items it = list(pos, 12);
    std::vector<Href> out;
    out.reserve(it.count);
    for (uint32_t i = 0; i < it.count && ok_; ++i) {
      const std::size_t h = it.start + i * 12;
      out.push_back({text(h), rd_records_groupware<uint32_t>(p_, h + 8)});
    }
    return out;
  }
  std::vector<DeadPropertyTag> dead_properties(std::size_t pos) {
    if (!ok_) return {};
    auto tags = take(decode_dead_property_tags(p_, pos));
    compact_dead_property_tags(tags);
    return tags;
  }
  std::string calendar_text(std::size_t pos) {
    if (!ok_) return {};
    q::ICalendar cal{take(decode_icalendar_components(p_, pos))};
    return cal.to_string();
  }
  Timestamps timestamps(std::size_t pos) { return {rd_records_groupware<uint64_t>(p_, pos), rd_records_groupware<uint64_t>(p_, pos + 8)}; }

 private:
  ByteView p_;
  bool ok_ = true;
};

void check_name_list(ArchiveValidator& v, std::size_t pos) {
  v.list(pos, 12, 4, [&](std::size_t n) { v.string(n); });
}

void check_calendar(ArchiveValidator& v, std::size_t r) {
  v.string(r);
  v.list(r + 8, 64, 4, [&](std::size_t e) {
    v.string(e + 4);
    if (v.optional(e + 12)) v.string(e + 16);
    if (v.optional(e + 28)) v.string(e + 32);
    v.tag(e + 44, 2);
    if (v.ok() && v.u8(e + 44) == 1) check_icalendar_components(v, e + 48);
    v.list(e + 56, 36, 4, [&](std::size_t a) {
      v.string(a);
      v.boolean(a + 8);
    });
  });
  v.plain_list(r + 16, 16, 8);
  check_dead_property_tags(v, r + 32);
}

void check_event(ArchiveValidator& v, std::size_t r) {
  check_name_list(v, r);
  if (v.optional(r + 8)) v.string(r + 12);
  check_icalendar_components(v, r + 24);
  v.list(r + 32, 20, 4, [&](std::size_t e) { v.byte_list(e + 12); });
  v.list(r + 40, 32, 8, [&](std::size_t e) {
    v.tag(e + 8, 3);
    v.boolean(e + 24);
  });
  v.list(r + 64, 24, 4, [&](std::size_t s) {
    check_icalendar_entries(v, s + 8);
    check_icalendar_components(v, s + 16);
  });
  check_dead_property_tags(v, r + 76);
  v.optional(r + 104);
}

void check_notification(ArchiveValidator& v, std::size_t r) {
  check_icalendar_components(v, r);
  v.boolean(r + 8);
  if (v.ok() && v.u8(r + 16) == 1) v.string(r + 20);
}

void check_address_book(ArchiveValidator& v, std::size_t r) {
  v.string(r);
  v.list(r + 8, 28, 4, [&](std::size_t e) {
    v.string(e + 4);
    if (v.optional(e + 12)) v.string(e + 16);
  });
  v.plain_list(r + 16, 4, 4);
  check_dead_property_tags(v, r + 24);
  v.plain_list(r + 32, 16, 8);
}

void check_contact_card(ArchiveValidator& v, std::size_t r) {
  check_name_list(v, r);
  if (v.optional(r + 8)) v.string(r + 12);
  check_vcard_entries(v, r + 20);
  check_dead_property_tags(v, r + 28);
}

model::Result<Calendar> decode_calendar(const Root& root, uint32_t id) {
  const ByteView p = root.p;
  const std::size_t r = root.r;
  Reader in(p);
  Calendar c;
  c.document_id = id;
  c.name = in.text(r);
  const Items prefs = in.list(r + 8, 64);
  for (uint32_t i = 0; i < prefs.count && in.ok(); ++i) {
    const std::size_t e = prefs.start + i * 64;
    CalendarPreference pref;
    pref.account_id = rd_records_groupware<uint32_t>(p, e);
    pref.name = in.text(e + 4);
    pref.description = in.optional_text(e + 12, e + 16);
    pref.sort_order = rd_records_groupware<uint32_t>(p, e + 24);
    pref.color = in.optional_text(e + 28, e + 32);
    pref.flags = rd_records_groupware<uint16_t>(p, e + 40);
    switch (p[e + 44]) {
      case 0: {
        const uint16_t zone = rd_records_groupware<uint16_t>(p, e + 46);
        pref.time_zone = stored_zone_name(zone);
        if (!pref.time_zone) return std::unexpected(unknown_time_zone_error(zone));
        break;
      }
      case 1: pref.custom_time_zone = in.calendar_text(e + 48); break;
      case 2: break;
      default: return std::unexpected(conversion_error(p));
    }
    const Items alerts = in.list(e + 56, 36);
    for (uint32_t k = 0; k < alerts.count && in.ok(); ++k) {
      const std::size_t a = alerts.start + k * 36;
      DefaultAlert alert;
      alert.text = in.text(a);
      alert.duration = in.take(decode_duration(p, a + 8)).text();
      alert.number = rd_records_groupware<uint16_t>(p, a + 32);
      pref.default_alerts.push_back(std::move(alert));
    }
    c.preferences.push_back(std::move(pref));
  }
  c.acls = in.acls(r + 16);
  c.supported_components = rd_records_groupware<uint64_t>(p, r + 24);
  c.dead_properties = in.dead_properties(r + 32);
  c.timestamps = in.timestamps(r + 40);
  if (!in.ok()) return std::unexpected(conversion_error(p));
  return c;
}

// Per-account settings: the property lines, then each component's BEGIN
// line, its property lines and its END line (children are not nested).
std::string settings_fragment(const std::vector<q::ICalendarEntry>& entries,
                              const std::vector<q::ICalendarComponent>& components) {
  std::string out;
  q::write_icalendar_entries(out, entries);
  for (const auto& c : components) {
    out += fmt::format("BEGIN:{}\r\n", c.component_type.as_str());
    q::write_icalendar_entries(out, c.entries);
    out += fmt::format("END:{}\r\n", c.component_type.as_str());
  }
  return out;
}

model::Result<CalendarEvent> decode_event(const Root& root, uint32_t id) {
  const ByteView p = root.p;
  const std::size_t r = root.r;
  Reader in(p);
  CalendarEvent e;
  e.document_id = id;
  e.hrefs = in.hrefs(r);
  e.display_name = in.optional_text(r + 8, r + 12);
  e.icalendar = in.calendar_text(r + 24);
  const Items l32 = in.list(r + 32, 20);
  for (uint32_t i = 0; i < l32.count && in.ok(); ++i) {
    const std::size_t x = l32.start + i * 20;
    e.list32.push_back({rd_records_groupware<uint32_t>(p, x), rd_records_groupware<uint16_t>(p, x + 4), rd_records_groupware<uint32_t>(p, x + 8), in.bytes(x + 12)});
  }
  const Items l40 = in.list(r + 40, 32);
  for (uint32_t i = 0; i < l40.count && in.ok(); ++i) {
    const std::size_t x = l40.start + i * 32;
    e.list40.push_back({rd_records_groupware<uint32_t>(p, x), p[x + 8], rd_records_groupware<uint64_t>(p, x + 16), p[x + 24] == 1});
  }
  const Items settings = in.list(r + 64, 24);
  for (uint32_t i = 0; i < settings.count && in.ok(); ++i) {
    const std::size_t s = settings.start + i * 24;
    auto entries = in.take(decode_icalendar_entries(p, s + 8));
    auto components = in.take(decode_icalendar_components(p, s + 16));
    e.preferences.push_back({rd_records_groupware<uint32_t>(p, s), rd_records_groupware<uint16_t>(p, s + 4), settings_fragment(entries, components)});
  }
  e.flags = rd_records_groupware<uint16_t>(p, r + 72);
  e.dead_properties = in.dead_properties(r + 76);
  e.number = rd_records_groupware<uint32_t>(p, r + 84);
  e.timestamps = in.timestamps(r + 88);
  if (p[r + 104] == 1) e.schedule_tag = rd_records_groupware<uint32_t>(p, r + 108);
  if (!in.ok()) return std::unexpected(conversion_error(p));
  return e;
}

model::Result<CalendarEventNotification> decode_notification(const Root& root, uint32_t id) {
  const ByteView p = root.p;
  const std::size_t r = root.r;
  Reader in(p);
  CalendarEventNotification n;
  n.document_id = id;
  n.icalendar = in.calendar_text(r);
  n.flag = p[r + 8] == 1;
  n.event_id = rd_records_groupware<uint32_t>(p, r + 12);
  if (p[r + 16] == 1) {
    n.changed_by = in.text(r + 20);
  } else {
    n.changed_by = rd_records_groupware<uint32_t>(p, r + 20);
  }
  n.number16 = rd_records_groupware<uint16_t>(p, r + 28);
  n.number32 = rd_records_groupware<uint32_t>(p, r + 32);
  n.timestamps = in.timestamps(r + 40);
  if (!in.ok()) return std::unexpected(conversion_error(p));
  return n;
}

model::Result<AddressBook> decode_address_book(const Root& root, uint32_t id) {
  const ByteView p = root.p;
  const std::size_t r = root.r;
  Reader in(p);
  AddressBook b;
  b.document_id = id;
  b.name = in.text(r);
  const Items prefs = in.list(r + 8, 28);
  for (uint32_t i = 0; i < prefs.count && in.ok(); ++i) {
    const std::size_t e = prefs.start + i * 28;
    b.preferences.push_back(
        {rd_records_groupware<uint32_t>(p, e), in.text(e + 4), in.optional_text(e + 12, e + 16), rd_records_groupware<uint32_t>(p, e + 24)});
  }
  const Items numbers = in.list(r + 16, 4);
  for (uint32_t i = 0; i < numbers.count; ++i) b.numbers.push_back(rd_records_groupware<uint32_t>(p, numbers.start + i * 4));
  b.dead_properties = in.dead_properties(r + 24);
  b.acls = in.acls(r + 32);
  b.timestamps = in.timestamps(r + 40);
  if (!in.ok()) return std::unexpected(conversion_error(p));
  return b;
}

model::Result<ContactCard> decode_contact_card(const Root& root, uint32_t id) {
  const ByteView p = root.p;
  const std::size_t r = root.r;
  Reader in(p);
  ContactCard c;
  c.document_id = id;
  c.hrefs = in.hrefs(r);
  c.display_name = in.optional_text(r + 8, r + 12);
  auto entries = in.ok() ? decode_vcard_entries(p, r + 20) : std::nullopt;
  if (!entries) return std::unexpected(conversion_error(p));
  const q::VCard card{std::move(*entries)};
  c.vcard.reserve(256);
  if (!q::VCard::write_text(card.entries, c.vcard, card.declared_version())) {
    return std::unexpected(vcard_write_error());
  }
  c.dead_properties = in.dead_properties(r + 28);
  c.timestamps = in.timestamps(r + 40);
  c.number = rd_records_groupware<uint32_t>(p, r + 56);
  if (!in.ok()) return std::unexpected(conversion_error(p));
  return c;
}

model::Result<FileNode> decode_file_node(const v016::store::ArchivedRoot& root, uint32_t id) {
  const ByteView p = root.payload;
  const std::size_t r = root.offset;
  Reader in(p);
  FileNode f;
  f.document_id = id;
  const uint32_t parent = rd_records_groupware<uint32_t>(p, r);
  if (parent != 0) f.parent = parent - 1;
  f.name = in.text(r + 4);
  f.display_name = in.optional_text(r + 12, r + 16);
  if (p[r + 24] == 1) {
    StoredFile file;
    std::copy(p.begin() + static_cast<std::ptrdiff_t>(r + 28), p.begin() + static_cast<std::ptrdiff_t>(r + 60),
              file.blob_hash.begin());
    file.size = rd_records_groupware<uint32_t>(p, r + 60);
    file.media_type = in.optional_text(r + 64, r + 68);
    if (file.media_type) file.media_type->shrink_to_fit();
    file.flag = p[r + 76] == 1;
    f.file = std::move(file);
  }
  f.timestamps = in.timestamps(r + 80);
  f.dead_properties = in.dead_properties(r + 96);
  f.acls = in.acls(r + 104);
  if (!in.ok()) return std::unexpected(conversion_error(p));
  return f;
}

template <class T>
model::Result<model::SourceObject> as_object(model::Result<T> decoded, uint32_t id) {
  if (!decoded) return std::unexpected(std::move(decoded.error()));
  return model::SourceObject(id, false, std::move(*decoded));
}

}  // namespace

std::optional<std::string> stored_zone_name(uint16_t value) {
  if ((value & 0x8000) == 0) {
    if (value >= q::kZoneCount) return std::nullopt;
    if (value == 592) return "Etc/UTC";
    return std::string(q::kZoneNames[value]);
  }
  const int m = value & 0x7FFF;
  if (m < 1 || m > 2879) return std::nullopt;
  if (m >= 1381 && m <= 1499) return "Etc/UTC";
  const int hours = (m * 60 - 86400) / 3600;
  return fmt::format("Etc/GMT{}{}", m < 1381 ? '+' : '-', hours < 0 ? -hours : hours);
}

bool is_groupware(model::Collection collection) {
  switch (collection) {
    case model::Collection::Calendar:
    case model::Collection::CalendarEvent:
    case model::Collection::AddressBook:
    case model::Collection::ContactCard:
    case model::Collection::FileNode:
    case model::Collection::CalendarEventNotification:
      return true;
    default:
      return false;
  }
}

model::Result<model::SourceObject> decode_groupware(model::Collection collection,
                                                    const v016::store::Archive& archive, uint32_t id) {
  switch (collection) {
    case model::Collection::Calendar: {
      TW_TRY(auto root, access(archive, 56, 8, check_calendar));
      return as_object(decode_calendar(root, id), id);
    }
    case model::Collection::CalendarEvent: {
      TW_TRY(auto root, access(archive, 112, 8, check_event));
      return as_object(decode_event(root, id), id);
    }
    case model::Collection::CalendarEventNotification: {
      TW_TRY(auto root, access(archive, 56, 8, check_notification));
      return as_object(decode_notification(root, id), id);
    }
    case model::Collection::AddressBook: {
      TW_TRY(auto root, access(archive, 56, 8, check_address_book));
      return as_object(decode_address_book(root, id), id);
    }
    case model::Collection::ContactCard: {
      TW_TRY(auto root, access(archive, 64, 8, check_contact_card));
      return as_object(decode_contact_card(root, id), id);
    }
    case model::Collection::FileNode: {
      auto root = archive.access(v016::store::ArchivedType::FileNode);
      if (!root) return std::unexpected(adapter_v016::into_model_error(std::move(root.error())));
      TW_TRY(auto node, decode_file_node(*root, id));
      model::SourceObject object(id, node.file.has_value());
      if (node.file) {
        object.blob = node.file->blob_hash;
        object.blob_size = node.file->size;
      }
      object.value = std::move(node);
      return object;
    }
    default:
      return std::unexpected(invalid_data_error(
          fmt::format("collection {} has no groupware records", model::collection_name(collection))));
  }
}

}  // namespace records
}  // namespace source_v016
