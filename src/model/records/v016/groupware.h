// The decoded groupware records of a version 0.16 store: calendars,
// calendar events, address books, contact cards, file nodes and share
// notifications about events, as they travel in model::SourceObject::value.
// Calendar data is held as iCalendar text and cards as vCard text.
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

namespace model::records::v016 {

using AclEntry = std::pair<uint32_t, uint64_t>;

using model::records::Timestamps;
using model::records::DefaultAlert;
using model::records::CalendarPreference;
using model::records::AddressBookPreference;

// An object's name in one container, with the container's document id.
struct Href {
  std::string name;
  uint32_t container_id = 0;
  friend bool operator==(const Href&, const Href&) = default;
};

struct Calendar {
  uint32_t document_id = 0;
  std::string name;
  std::vector<CalendarPreference> preferences;
  std::vector<AclEntry> acls;
  uint64_t supported_components = 0;
  std::vector<model::DeadPropertyEvent> dead_properties;
  Timestamps timestamps;
  friend bool operator==(const Calendar&, const Calendar&) = default;
};

struct EventEntry20 {
  uint32_t a = 0;
  uint16_t b = 0;
  uint32_t c = 0;
  std::string bytes;
  friend bool operator==(const EventEntry20&, const EventEntry20&) = default;
};
struct EventEntry32 {
  uint32_t a = 0;
  uint8_t tag = 0;
  uint64_t value = 0;
  bool flag = false;
  friend bool operator==(const EventEntry32&, const EventEntry32&) = default;
};
struct EventPreference {
  uint32_t account_id = 0;
  uint16_t number = 0;
  std::string icalendar;  // the settings as an iCalendar fragment
  friend bool operator==(const EventPreference&, const EventPreference&) = default;
};

struct CalendarEvent {
  uint32_t document_id = 0;
  std::vector<Href> hrefs;
  std::optional<std::string> display_name;
  std::string icalendar;
  std::vector<EventEntry20> list32;
  std::vector<EventEntry32> list40;
  std::vector<EventPreference> preferences;
  uint16_t flags = 0;
  std::vector<model::DeadPropertyEvent> dead_properties;
  uint32_t number = 0;
  Timestamps timestamps;
  std::optional<uint32_t> schedule_tag;
  friend bool operator==(const CalendarEvent&, const CalendarEvent&) = default;
};

struct CalendarEventNotification {
  uint32_t document_id = 0;
  std::string icalendar;
  bool flag = false;
  uint32_t event_id = 0;
  std::variant<uint32_t, std::string> changed_by;
  uint16_t number16 = 0;
  uint32_t number32 = 0;
  Timestamps timestamps;
  friend bool operator==(const CalendarEventNotification&, const CalendarEventNotification&) = default;
};

struct AddressBook {
  uint32_t document_id = 0;
  std::string name;
  std::vector<AddressBookPreference> preferences;
  std::vector<uint32_t> numbers;
  std::vector<model::DeadPropertyEvent> dead_properties;
  std::vector<AclEntry> acls;
  Timestamps timestamps;
  friend bool operator==(const AddressBook&, const AddressBook&) = default;
};

struct ContactCard {
  uint32_t document_id = 0;
  std::vector<Href> hrefs;
  std::optional<std::string> display_name;
  std::string vcard;
  std::vector<model::DeadPropertyEvent> dead_properties;
  Timestamps timestamps;
  uint32_t number = 0;
  friend bool operator==(const ContactCard&, const ContactCard&) = default;
};

struct StoredFile {
  std::array<uint8_t, 32> blob_hash{};
  uint32_t size = 0;
  std::optional<std::string> media_type;
  bool flag = false;
  friend bool operator==(const StoredFile&, const StoredFile&) = default;
};

struct FileNode {
  uint32_t document_id = 0;
  std::optional<uint32_t> parent;
  std::string name;
  std::optional<std::string> display_name;
  std::optional<StoredFile> file;  // none for a folder
  Timestamps timestamps;
  std::vector<model::DeadPropertyEvent> dead_properties;
  std::vector<AclEntry> acls;
  friend bool operator==(const FileNode&, const FileNode&) = default;
};

}  // namespace model::records::v016
