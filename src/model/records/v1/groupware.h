// The decoded groupware records of a version 1 store: calendars, address
// books, file nodes, calendar events, event notifications and contact
// cards, as they travel in model::SourceObject::value.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "model/dead_property_event.h"
#include "model/records/common.h"

namespace model::records::v1 {

using Grant = std::pair<uint64_t, uint32_t>;  // (rights, account id)

using model::records::Timestamps;
using model::records::DefaultAlert;
using model::records::CalendarPreference;
using model::records::AddressBookPreference;

struct CalendarRecord {
  uint32_t document_id = 0;
  std::string name;
  std::vector<CalendarPreference> preferences;
  std::vector<Grant> acls;
  uint64_t supported_components = 0;
  Timestamps timestamps;
  std::vector<model::DeadPropertyEvent> dead_properties;
  friend bool operator==(const CalendarRecord&, const CalendarRecord&) = default;
};

struct AddressBookRecord {
  uint32_t document_id = 0;
  std::string name;
  std::vector<AddressBookPreference> preferences;
  std::vector<uint32_t> subscribers;
  std::vector<Grant> acls;
  Timestamps timestamps;
  std::vector<model::DeadPropertyEvent> dead_properties;
  friend bool operator==(const AddressBookRecord&, const AddressBookRecord&) = default;
};

struct StoredFile {
  std::array<uint8_t, 32> blob_hash{};
  uint32_t size = 0;
  std::optional<std::string> media_type;
  uint8_t flag = 0;
  friend bool operator==(const StoredFile&, const StoredFile&) = default;
};

struct FileNodeRecord {
  uint32_t document_id = 0;
  std::optional<uint32_t> parent;
  std::string name;
  std::optional<std::string> display_name;
  std::optional<StoredFile> file;  // none for a folder
  Timestamps timestamps;
  std::vector<model::DeadPropertyEvent> dead_properties;
  std::vector<Grant> acls;
  friend bool operator==(const FileNodeRecord&, const FileNodeRecord&) = default;
};

// A resource name of an event: (calendar id, name).
using ResourceName = std::pair<uint32_t, std::string>;

// The record of the event (root 68: names 0 (12 bytes: text, calendar id),
// display name 16, created 37, modified 45, size 53, flags 61 (bits 10 and
// 4: dead properties), schedule tag 63) and the iCalendar text of its
// second value (root 48, the calendar's component list at 0).
struct CalendarEventRecord {
  uint32_t document_id = 0;
  std::vector<ResourceName> hrefs;
  std::optional<std::string> display_name;
  std::string icalendar;
  uint32_t size = 0;
  uint16_t flags = 0;
  std::optional<uint32_t> schedule_tag;
  Timestamps timestamps;
  std::vector<model::DeadPropertyEvent> dead_properties;
  friend bool operator==(const CalendarEventRecord&, const CalendarEventRecord&) = default;
};

// The record of a notification (root 56: event id 0, changed by 5 (0
// account | 1 text), created 30, modified 38, a u32 at 46, flags 54) and the
// iCalendar text of the first calendar of its second value (root 27: kind
// 1, calendar 1, optional calendars 9 and 18; kind 0, a direct calendar
// notification, is not carried).
struct CalendarEventNotificationRecord {
  uint32_t document_id = 0;
  std::string icalendar;
  std::optional<uint32_t> event_id;
  std::variant<uint32_t, std::string> changed_by;
  uint16_t flags = 0;
  uint32_t number = 0;
  Timestamps timestamps;
  friend bool operator==(const CalendarEventNotificationRecord&, const CalendarEventNotificationRecord&) = default;
};

// The record of a contact card (root 51: names 0 (12 bytes: text, address
// book id), display name 16, created 25, modified 33, size 41, flags 49
// (bits 0 and 1: dead properties, passed exchanged)) and the vCard text of
// its second value (the stored card of v1/groupware/card_archive.h), written
// in the card's own VERSION when that is 2.0, 2.1, 3.0 or 4.0, else in 4.0.
struct ContactCardRecord {
  uint32_t document_id = 0;
  std::vector<ResourceName> hrefs;  // (address book id, name)
  std::optional<std::string> display_name;
  std::string vcard;
  uint32_t size = 0;
  Timestamps timestamps;
  std::vector<model::DeadPropertyEvent> dead_properties;
  friend bool operator==(const ContactCardRecord&, const ContactCardRecord&) = default;
};

}  // namespace model::records::v1
