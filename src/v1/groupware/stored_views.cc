// Checked views of stored calendars, address books and file nodes, and the
// counted sizes of both forms.
#include <fmt/format.h>

#include "platform/codec/fixed.h"
#include "platform/text/utf8.h"
#include "v1/groupware/checked_archive_reader.h"
#include "v1/groupware/stored_objects.h"
#include "v1/quillet/archived.h"
#include "v1/types/archived_string.h"

namespace v1::groupware {
namespace {

using platform::codec::decode_fixed_le;

constexpr std::size_t kCalendarPreferenceSize = 53;
constexpr std::size_t kDefaultAlertSize = 31;
constexpr std::size_t kAclGrantSize = 12;
constexpr std::size_t kAddressBookPreferenceSize = 25;
constexpr std::size_t kZoneComponentSize = 25;
constexpr std::size_t kZoneEntrySize = 25;
constexpr std::size_t kZoneParameterSize = 31;
constexpr std::size_t kZoneValueSize = 41;

store::Error stored_access_failed(std::string_view what, ByteView archive, std::string_view location) {
  return std::move(store::with_value(store::Error(trc::StoreEvent::DeserializeError), archive))
      .details("Archive access failed")
      .caused_by(location)
      .reason(std::string(what));
}

// --- the custom zone: archived calendar components --------------------------------------
// Every read checked; a zone that does not check is refused by the view,
// and its counted size only ever reads a checked one.

// Counted size of one archived parameter's value (value at `v`).
uint64_t zone_parameter_size(const CheckedArchiveReader& r, std::size_t v) {
  switch (r.u8(v)) {
    case 0:
      return 24 + r.text(v + 1).value_or("").size();
    case 3:
      if (r.u8(v + 1) == 1) return 24 + r.text(v + 2).value_or("").size();
      return 24 + (r.u8(v + 2) == 1 ? r.text(v + 3).value_or("").size() : 0) + r.u32(v + 15);
    default:
      return 24 + 48;
  }
}

uint64_t zone_value_size(const CheckedArchiveReader& r, std::size_t v) {
  switch (r.u8(v)) {
    case 0:
      return r.u32(v + 5);
    case 3:
      return 20;
    case 5:
      return 256;
    case 9:
      return r.text(v + 1).value_or("").size();
    default:
      return 56;
  }
}

uint64_t zone_property_name_size(const CheckedArchiveReader& r, std::size_t e) {
  const uint8_t tag = r.u8(e);
  if (tag == quillet::ICalendarProperty::kMemberOther) return r.text(e + 1).value_or("").size();
  if (tag < quillet::ICalendarPropertyNames::kCount) return quillet::ICalendarPropertyNames::name(tag).size();
  return 0;
}

// Checks the component list at `field` and, when it checks, gives its
// counted size.
std::optional<uint64_t> checked_zone_size(const CheckedArchiveReader& r, std::size_t field) {
  auto components = r.list(field, kZoneComponentSize);
  if (!components) return std::nullopt;
  uint64_t total = 0;
  for (std::size_t c = 0; c < components->second; ++c) {
    const std::size_t comp = components->first + c * kZoneComponentSize;
    if (r.u8(comp) == 0 && !r.text(comp + 1)) return std::nullopt;
    auto entries = r.list(comp + 9, kZoneEntrySize);
    if (!entries || !r.list(comp + 17, 4)) return std::nullopt;
    for (std::size_t i = 0; i < entries->second; ++i) {
      const std::size_t e = entries->first + i * kZoneEntrySize;
      if (r.u8(e) == quillet::ICalendarProperty::kMemberOther && !r.text(e + 1)) return std::nullopt;
      total += zone_property_name_size(r, e);
      auto params = r.list(e + 9, kZoneParameterSize);
      auto values = r.list(e + 17, kZoneValueSize);
      if (!params || !values) return std::nullopt;
      for (std::size_t k = 0; k < values->second; ++k) {
        const std::size_t v = values->first + k * kZoneValueSize;
        if (r.u8(v) == 9 && !r.text(v + 1)) return std::nullopt;
        if (r.u8(v) == 0 && !r.list(v + 1, 1)) return std::nullopt;
        total += zone_value_size(r, v);
      }
      for (std::size_t k = 0; k < params->second; ++k) {
        const std::size_t p = params->first + k * kZoneParameterSize;
        if (r.u8(p) == 0 && !r.text(p + 1)) return std::nullopt;
        const std::size_t v = p + 9;
        if (r.u8(v) == 0 && !r.text(v + 1)) return std::nullopt;
        if (r.u8(v) == 3) {
          bool bad = false;
          if (r.u8(v + 1) == 1) {
            bad = !r.text(v + 2);
          } else {
            r.optional_text(v + 2, bad);
            bad = bad || !r.list(v + 11, 1);
          }
          if (bad) return std::nullopt;
        }
        total += zone_parameter_size(r, v);
      }
    }
  }
  return total;
}

// --- one counting rule per kind ----------------------------------------------------------

struct PreferenceCounts {
  uint64_t text_bytes = 0;  // name, description and colour
  uint64_t alerts = 0;
  uint64_t alert_id_bytes = 0;
  uint64_t zone = 0;  // 2 known, 0 none, a custom zone's entries
};

uint64_t count_calendar_preference(const PreferenceCounts& c) {
  return 136 + c.text_bytes + 56 * c.alerts + c.alert_id_bytes + c.zone;
}
uint64_t count_calendar(uint64_t name_bytes, uint64_t preferences_total) {
  return 104 + preferences_total + name_bytes;
}
uint64_t count_address_book(uint64_t name_bytes, uint64_t preference_text_bytes) {
  return 120 + preference_text_bytes + name_bytes;
}
uint64_t count_file_node(uint64_t name_bytes, uint64_t kind_bytes) { return 184 + name_bytes + kind_bytes; }

std::vector<AclGrant> read_stored_grants(const CheckedArchiveReader& r, std::size_t field) {
  std::vector<AclGrant> out;
  auto list = r.list(field, kAclGrantSize);
  if (!list) return out;
  out.reserve(list->second);
  for (std::size_t i = 0; i < list->second; ++i) {
    const std::size_t g = list->first + i * kAclGrantSize;
    out.push_back(AclGrant{r.u64(g + 4), r.u32(g)});
  }
  return out;
}

// Checks one calendar preference at `p` and gives its counts.
std::optional<PreferenceCounts> checked_calendar_preference(const CheckedArchiveReader& r, std::size_t p) {
  PreferenceCounts c;
  bool bad = false;
  auto name = r.text(p + 4);
  auto description = r.optional_text(p + 12, bad);
  auto color = r.optional_text(p + 25, bad);
  if (!name || bad) return std::nullopt;
  c.text_bytes = name->size() + description.value_or("").size() + color.value_or("").size();
  switch (r.u8(p + 36)) {
    case 0:
      c.zone = 2;
      break;
    case 1: {
      auto zone = checked_zone_size(r, p + 37);
      if (!zone) return std::nullopt;
      c.zone = *zone;
      break;
    }
    case 2:
      break;
    default:
      return std::nullopt;
  }
  auto alerts = r.list(p + 45, kDefaultAlertSize);
  if (!alerts) return std::nullopt;
  c.alerts = alerts->second;
  for (std::size_t i = 0; i < alerts->second; ++i) {
    auto id = r.text(alerts->first + i * kDefaultAlertSize);
    if (!id) return std::nullopt;
    c.alert_id_bytes += id->size();
  }
  return c;
}

// The counted size of a checked calendar archive, or none when it does not
// check.
std::optional<uint64_t> checked_calendar_size(ByteView archive) {
  if (archive.size() < ArchivedCalendar::kRootSize) return std::nullopt;
  const CheckedArchiveReader r(archive);
  const std::size_t root = archive.size() - ArchivedCalendar::kRootSize;
  auto name = r.text(root);
  auto prefs = r.list(root + 8, kCalendarPreferenceSize);
  if (!name || !prefs || !r.list(root + 16, kAclGrantSize)) return std::nullopt;
  uint64_t total = 0;
  for (std::size_t i = 0; i < prefs->second; ++i) {
    auto c = checked_calendar_preference(r, prefs->first + i * kCalendarPreferenceSize);
    if (!c) return std::nullopt;
    total += count_calendar_preference(*c);
  }
  return count_calendar(name->size(), total);
}

std::optional<uint64_t> checked_address_book_size(ByteView archive) {
  if (archive.size() < ArchivedAddressBook::kRootSize) return std::nullopt;
  const CheckedArchiveReader r(archive);
  const std::size_t root = archive.size() - ArchivedAddressBook::kRootSize;
  auto name = r.text(root);
  auto prefs = r.list(root + 8, kAddressBookPreferenceSize);
  if (!name || !prefs || !r.list(root + 16, 4) || !r.list(root + 25, kAclGrantSize)) return std::nullopt;
  uint64_t texts = 0;
  for (std::size_t i = 0; i < prefs->second; ++i) {
    const std::size_t p = prefs->first + i * kAddressBookPreferenceSize;
    bool bad = false;
    auto pname = r.text(p + 4);
    auto description = r.optional_text(p + 12, bad);
    if (!pname || bad) return std::nullopt;
    texts += pname->size() + description.value_or("").size();
  }
  return count_address_book(name->size(), texts);
}

std::optional<uint64_t> checked_file_node_size(ByteView archive) {
  if (archive.size() < ArchivedFileNode::kRootSize) return std::nullopt;
  const CheckedArchiveReader r(archive);
  const std::size_t root = archive.size() - ArchivedFileNode::kRootSize;
  auto name = r.text(root + 4);
  if (!name || !r.list(root + 97, 4) || !r.list(root + 105, kAclGrantSize)) return std::nullopt;
  uint64_t kind_bytes = 0;
  switch (r.u8(root + 12)) {
    case 0:
      break;
    case 1: {
      bool bad = false;
      auto media = r.optional_text(root + 49, bad);
      if (bad || r.u8(root + 58) > 1) return std::nullopt;
      kind_bytes = uint64_t{r.u32(root + 45)} + media.value_or("").size();
      break;
    }
    case 2: {
      auto text = r.text(root + 13);
      if (!text) return std::nullopt;
      kind_bytes = text->size();
      break;
    }
    default:
      return std::nullopt;
  }
  return count_file_node(name->size(), kind_bytes);
}

std::size_t optional_size(const std::optional<std::string>& text) { return text ? text->size() : 0; }

// A custom zone in memory counts as its archived component list does.
uint64_t custom_zone_size(const CustomZone& zone) {
  Bytes scratch;
  quillet::ICalendarArchiver archiver(scratch);
  auto place = archiver.lay_components(zone.calendar.components);
  if (!place) return 0;
  const std::size_t field = scratch.size();
  if (!archiver.put_list(*place)) return 0;
  return checked_zone_size(CheckedArchiveReader(scratch), field).value_or(0);
}

}  // namespace

// --- views ---------------------------------------------------------------------------------

store::Result<ArchivedCalendar> ArchivedCalendar::view(ByteView archive) {
  if (!checked_calendar_size(archive)) {
    return std::unexpected(stored_access_failed("invalid archived calendar", archive, TW_TRC_LOCATION));
  }
  return ArchivedCalendar(archive);
}

std::string_view ArchivedCalendar::name() const {
  return CheckedArchiveReader(archive_).text(archive_.size() - kRootSize).value_or("");
}
std::vector<AclGrant> ArchivedCalendar::acls() const {
  return read_stored_grants(CheckedArchiveReader(archive_), archive_.size() - kRootSize + 16);
}
uint64_t ArchivedCalendar::counted_size() const { return checked_calendar_size(archive_).value_or(0); }

store::Result<ArchivedAddressBook> ArchivedAddressBook::view(ByteView archive) {
  if (!checked_address_book_size(archive)) {
    return std::unexpected(stored_access_failed("invalid archived address book", archive, TW_TRC_LOCATION));
  }
  return ArchivedAddressBook(archive);
}

std::string_view ArchivedAddressBook::name() const {
  return CheckedArchiveReader(archive_).text(archive_.size() - kRootSize).value_or("");
}
std::vector<AclGrant> ArchivedAddressBook::acls() const {
  return read_stored_grants(CheckedArchiveReader(archive_), archive_.size() - kRootSize + 25);
}
uint64_t ArchivedAddressBook::counted_size() const { return checked_address_book_size(archive_).value_or(0); }

store::Result<ArchivedFileNode> ArchivedFileNode::view(ByteView archive) {
  if (!checked_file_node_size(archive)) {
    return std::unexpected(stored_access_failed("invalid archived file node", archive, TW_TRC_LOCATION));
  }
  return ArchivedFileNode(archive);
}

std::string_view ArchivedFileNode::name() const {
  return CheckedArchiveReader(archive_).text(archive_.size() - kRootSize + 4).value_or("");
}
uint8_t ArchivedFileNode::kind_tag() const { return archive_[archive_.size() - kRootSize + 12]; }
store::BlobHash ArchivedFileNode::blob_hash() const {
  store::BlobHash hash{};
  const std::size_t at = archive_.size() - kRootSize + 13;
  std::copy(archive_.begin() + static_cast<std::ptrdiff_t>(at), archive_.begin() + static_cast<std::ptrdiff_t>(at + 32),
            hash.begin());
  return hash;
}
uint32_t ArchivedFileNode::size() const { return decode_fixed_le<uint32_t>(archive_.data() + archive_.size() - kRootSize + 45); }
std::optional<std::string_view> ArchivedFileNode::media_type() const {
  bool bad = false;
  return CheckedArchiveReader(archive_).optional_text(archive_.size() - kRootSize + 49, bad);
}
std::string_view ArchivedFileNode::text() const {
  return CheckedArchiveReader(archive_).text(archive_.size() - kRootSize + 13).value_or("");
}
uint32_t ArchivedFileNode::content_hash() const {
  return decode_fixed_le<uint32_t>(archive_.data() + archive_.size() - kRootSize + 61);
}
std::vector<AclGrant> ArchivedFileNode::acls() const {
  return read_stored_grants(CheckedArchiveReader(archive_), archive_.size() - kRootSize + 105);
}
uint64_t ArchivedFileNode::counted_size() const { return checked_file_node_size(archive_).value_or(0); }

// --- counted sizes ---------------------------------------------------------------------------

uint64_t calendar_preference_size(const CalendarPreferences& p) {
  PreferenceCounts c;
  c.text_bytes = p.name.size() + optional_size(p.description) + optional_size(p.color);
  c.alerts = p.default_alerts.size();
  for (const DefaultAlert& a : p.default_alerts) c.alert_id_bytes += a.id.size();
  if (std::holds_alternative<KnownZone>(p.time_zone)) c.zone = 2;
  if (const auto* custom = std::get_if<CustomZone>(&p.time_zone)) c.zone = custom_zone_size(*custom);
  return count_calendar_preference(c);
}

uint64_t calendar_size(const Calendar& calendar) {
  uint64_t total = 0;
  for (const CalendarPreferences& p : calendar.preferences) total += calendar_preference_size(p);
  return count_calendar(calendar.name.size(), total);
}
uint64_t calendar_size(const ArchivedCalendar& calendar) { return calendar.counted_size(); }

uint64_t address_book_size(const AddressBook& book) {
  uint64_t texts = 0;
  for (const AddressBookPreferences& p : book.preferences) texts += p.name.size() + optional_size(p.description);
  return count_address_book(book.name.size(), texts);
}
uint64_t archived_entry_list_size(const ArchivedAddressBook& book) { return book.counted_size(); }

uint64_t file_node_size(const FileNode& node) {
  uint64_t kind_bytes = 0;
  if (const auto* file = std::get_if<FileContent>(&node.kind)) kind_bytes = uint64_t{file->size} + optional_size(file->media_type);
  if (const auto* text = std::get_if<TextNode>(&node.kind)) kind_bytes = text->text.size();
  return count_file_node(node.name.size(), kind_bytes);
}
uint64_t file_node_size(const ArchivedFileNode& node) { return node.counted_size(); }

}  // namespace v1::groupware
