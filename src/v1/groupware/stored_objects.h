// Calendars, address books and file nodes as the version 1 store keeps them:
// the values in memory, their zero-copy archives (the byte image the server
// reads in place), the writers that add an archive to a write batch, checked
// views of stored archives, and the counted size of each kind.
//
// Archive rules (little-endian, unaligned, no padding; the root last):
//   text     := the 8-byte archived string of v1/types/archived_string.h
//   list<T>  := rel:i32 (from the field to the first element) count:u32; an
//               empty list points where the archive stood when it was laid
//   opt<T>   := present:u8 T (all zero when absent)
//   choice   := tag:u8 payload (as wide as the widest kind; unused bytes 0)
// Whatever a field refers to is laid before the record, field by field; a
// list's elements lay their own data element by element, then the array.
//
//   Calendar (49)        := name:text preferences:list<CalendarPreferences>
//                           acls:list<AclGrant> supported_components:u64
//                           dav_flags:u8 created:i64 modified:i64
//   CalendarPreferences (53) := account_id:u32 name:text description:opt<text>
//                           sort_order:u32 color:opt<text> flags:u16
//                           time_zone:choice(0 key:u16 | 1 list<component> |
//                           2 none; 8 bytes) default_alerts:list<DefaultAlert>
//   DefaultAlert (31)    := id:text negative:u8 weeks days hours minutes
//                           seconds:u32 flags:u16
//   AclGrant (12)        := account_id:u32 grants:u64
//   AddressBook (49)     := name:text preferences:list<AddressBookPreferences>
//                           subscribers:list<u32> dav_flags:u8
//                           acls:list<AclGrant> created:i64 modified:i64
//   AddressBookPreferences (25) := account_id:u32 name:text
//                           description:opt<text> sort_order:u32
//   FileNode (113)       := parent_id:u32 name:text kind:choice(0 folder |
//                           1 blob_hash:32 size:u32 media_type:opt<text>
//                           flag:u8 | 2 text; 46 bytes) dav_flags:u16
//                           content_hash:u32 created modified third fourth:i64
//                           numbers:list<u32> acls:list<AclGrant>
// A custom preference zone is the calendar library's archived component
// list (v1/quillet/archived.h).
//
// A stored value is the archive, check:u32be (low 32 bits of XXH3-64 of
// the archive), eight zero bytes the commit fills, 0xE0.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "v1/quillet/icalendar.h"
#include "v1/store/bytes.h"
#include "v1/store/store_error.h"
#include "v1/store/value_class.h"
#include "v1/store/write_batch.h"

namespace v1::groupware {

using v1::store::Bytes;
using v1::store::ByteView;

// An access grant: the grantee and the rights bit set. The archive holds
// the account first.
struct AclGrant {
  uint64_t grants = 0;
  uint32_t account_id = 0;
  friend bool operator==(const AclGrant&, const AclGrant&) = default;
};

struct DefaultAlert {
  std::string id;
  quillet::ICalendarDuration duration;
  uint16_t flags = 0;  // e-mail alert, relative to the end: as the object writer gives them
  friend bool operator==(const DefaultAlert&, const DefaultAlert&) = default;
};

// The default zone of a calendar view: a known zone's 16-bit key, a custom
// zone parsed from its definition, or none (the default zone applies). The
// variant's position is the stored tag.
struct KnownZone {
  uint16_t key = 0;
  friend bool operator==(const KnownZone&, const KnownZone&) = default;
};
struct CustomZone {
  quillet::ICalendar calendar;
  friend bool operator==(const CustomZone&, const CustomZone&) = default;
};
struct NoZone {
  friend bool operator==(NoZone, NoZone) = default;
};
using PreferenceTimeZone = std::variant<KnownZone, CustomZone, NoZone>;

struct CalendarPreferences {
  uint32_t account_id = 0;
  std::string name;
  std::optional<std::string> description;
  uint32_t sort_order = 0;
  std::optional<std::string> color;
  uint16_t flags = 0;
  PreferenceTimeZone time_zone = NoZone{};
  std::vector<DefaultAlert> default_alerts;
  friend bool operator==(const CalendarPreferences&, const CalendarPreferences&) = default;
};

struct Calendar {
  std::string name;
  std::vector<CalendarPreferences> preferences;
  std::vector<AclGrant> acls;
  uint64_t supported_components = 0;
  uint8_t dav_flags = 0;
  int64_t created = 0;
  int64_t modified = 0;
  friend bool operator==(const Calendar&, const Calendar&) = default;

  // The archive; fails with the encoder's text when a text is 2^30 bytes
  // or longer or an offset does not fit 32 bits.
  std::expected<Bytes, std::string> archive() const;
  // Adds the stored value as the current document's archive property.
  // Fails with "store.deserialize-error" and leaves the batch untouched.
  static store::Result<void> store_archive(Calendar value, store::WriteBatch& batch);
};

struct AddressBookPreferences {
  uint32_t account_id = 0;
  std::string name;
  std::optional<std::string> description;
  uint32_t sort_order = 0;
  friend bool operator==(const AddressBookPreferences&, const AddressBookPreferences&) = default;
};

struct AddressBook {
  std::string name;
  std::vector<AddressBookPreferences> preferences;
  std::vector<uint32_t> subscribers;
  uint8_t dav_flags = 0;
  std::vector<AclGrant> acls;
  int64_t created = 0;
  int64_t modified = 0;
  friend bool operator==(const AddressBook&, const AddressBook&) = default;

  std::expected<Bytes, std::string> archive() const;
  static store::Result<void> store_archive(AddressBook value, store::WriteBatch& batch);
};

struct FolderNode {
  friend bool operator==(FolderNode, FolderNode) = default;
};
struct FileContent {
  store::BlobHash blob_hash{};
  uint32_t size = 0;
  std::optional<std::string> media_type;
  bool flag = false;  // the model file part's boolean, copied as it is
  friend bool operator==(const FileContent&, const FileContent&) = default;
};
struct TextNode {
  std::string text;
  friend bool operator==(const TextNode&, const TextNode&) = default;
};
// The variant's position is the stored tag.
using FileNodeKind = std::variant<FolderNode, FileContent, TextNode>;

struct FileNode {
  uint32_t parent_id = 0;  // the parent's id plus one; 0 without a parent
  std::string name;
  FileNodeKind kind = FolderNode{};
  uint16_t dav_flags = 0;
  uint32_t content_hash = 0;
  int64_t created = 0;
  int64_t modified = 0;
  int64_t third_time = 0;
  int64_t fourth_time = 0;
  std::vector<uint32_t> numbers;
  std::vector<AclGrant> acls;
  friend bool operator==(const FileNode&, const FileNode&) = default;

  // The low 32 bits of XXH3-64 over the node's hashed fields: kind tag,
  // parent id, name, the kind's payload and the dav_flags bits 3 to 6
  // when they hold 1 to 9.
  uint32_t field_hash() const;
  // The archive as stored (content_hash as the value holds it).
  std::expected<Bytes, std::string> archive() const;
  // Sets content_hash to field_hash(), stores the archive and records the
  // field hash as the batch's check value.
  static store::Result<void> store_archive(FileNode value, store::WriteBatch& batch);
};

// --- stored archives, read in place --------------------------------------------------
// A view checks when made that the root, every text, list and zone it reads
// lie inside the archive and before what refers to them; its readers then
// cannot fail. A failed check is "store.deserialize-error" with the raw
// archive. REQUIRES: the archive outlives the view.

class ArchivedCalendar {
 public:
  static constexpr std::size_t kRootSize = 49;
  static store::Result<ArchivedCalendar> view(ByteView archive);
  std::string_view name() const;
  std::vector<AclGrant> acls() const;
  // The counted size (stored_views.cc).
  uint64_t counted_size() const;

 private:
  explicit ArchivedCalendar(ByteView archive) : archive_(archive) {}
  ByteView archive_;
};

class ArchivedAddressBook {
 public:
  static constexpr std::size_t kRootSize = 49;
  static store::Result<ArchivedAddressBook> view(ByteView archive);
  std::string_view name() const;
  std::vector<AclGrant> acls() const;
  uint64_t counted_size() const;

 private:
  explicit ArchivedAddressBook(ByteView archive) : archive_(archive) {}
  ByteView archive_;
};

class ArchivedFileNode {
 public:
  static constexpr std::size_t kRootSize = 113;
  static store::Result<ArchivedFileNode> view(ByteView archive);
  std::string_view name() const;
  uint8_t kind_tag() const;
  // Tag 1 only.
  store::BlobHash blob_hash() const;
  uint32_t size() const;
  std::optional<std::string_view> media_type() const;
  // Tag 2 only.
  std::string_view text() const;
  uint32_t content_hash() const;
  std::vector<AclGrant> acls() const;
  uint64_t counted_size() const;

 private:
  explicit ArchivedFileNode(ByteView archive) : archive_(archive) {}
  ByteView archive_;
};

// --- counted sizes ---------------------------------------------------------------------
// The number the store adds to an account's used quota for an object; one
// rule per kind, applied alike to the value and to its archive.
uint64_t calendar_preference_size(const CalendarPreferences& preference);
uint64_t calendar_size(const Calendar& calendar);
uint64_t calendar_size(const ArchivedCalendar& calendar);
uint64_t address_book_size(const AddressBook& book);
uint64_t archived_entry_list_size(const ArchivedAddressBook& book);
uint64_t file_node_size(const FileNode& node);
uint64_t file_node_size(const ArchivedFileNode& node);

}  // namespace v1::groupware
