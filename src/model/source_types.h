// The values that model::Source operations answer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/collection.h"
#include "model/log_kind.h"
#include "model/object_batch.h"
#include "model/report_item.h"
#include "platform/json/json.h"

namespace model {

// One entry of the source's account listing.
struct AccountEntry {
  // The id of the account's latest change-log entry.
  uint64_t change_position = 0;
  uint32_t account_id = 0;
  friend bool operator==(const AccountEntry&, const AccountEntry&) = default;
};

// The per-account counters a source keeps, handed whole to the target's
// account finalize.
struct AccountCounters {
  std::vector<std::pair<uint32_t, uint32_t>> id_counters;
  // One per model::Collection, indexed by its number.
  std::array<std::optional<uint32_t>, COLLECTION_COUNT> collection_counters{};
  // The highest change id the source has used for the account.
  uint64_t change_counter = 0;
  friend bool operator==(const AccountCounters&, const AccountCounters&) = default;
};

// 0 to 13 indexed by model::Collection, 14 to 26 for the log kinds Email,
// Thread, Calendar, AddressBook, FileNode, Identity, EmailSubmission,
// SieveScript, CalendarEventNotification, VanishedEmail, VanishedCalendar,
// VanishedAddressBook and VanishedFileNode.
using ChangeCounters = std::array<uint64_t, 27>;

// What one change-log row inserts, updates and deletes: item ids and
// container ids.
struct ChangeSet {
  std::vector<uint64_t> inserted;
  std::vector<uint64_t> updated;
  std::vector<uint64_t> deleted;
  std::vector<uint64_t> containers_inserted;
  std::vector<uint64_t> containers_updated;
  std::vector<uint64_t> containers_deleted;
  friend bool operator==(const ChangeSet&, const ChangeSet&) = default;
};

// One change-log row. A VanishedEmail row lists its vanished items in
// `changes.deleted`, each (first << 32) | second. A VanishedCalendar,
// VanishedAddressBook or VanishedFileNode row lists the names (paths for
// file nodes) of its vanished items in `vanished_names`, in stored order,
// and no ids. A row whose lists and names are all empty changes nothing.
struct LogRow {
  uint64_t change_id = 0;
  LogKind kind = LogKind::Email;
  ChangeSet changes;
  std::vector<std::string> vanished_names = {};
  // Bytes at the end of the stored value that the source left unread (a
  // VanishedEmail row that ends inside a group's first number): the row
  // holds what came before them, and the replay reports it.
  std::size_t unread_bytes = 0;
  friend bool operator==(const LogRow&, const LogRow&) = default;
};

// One page of a collection scan; the scan has ended when `next` is absent
// and the batch holds no object. Records that were listed but could not be
// read or decoded are left out of the batch and answered as report items.
struct ScanPage {
  ObjectBatch batch;
  std::optional<std::vector<uint8_t>> next;
  std::vector<ReportItem> items;
};

// The answer of read_objects: what could be read, and a report item for
// each object that could not be decoded.
struct ReadObjects {
  ObjectBatch batch;
  std::vector<ReportItem> items;
};

// A settings object: kind name (optionally with the prefix "x:"), id (none
// for a singleton) and JSON body.
struct RegistryObject {
  std::string kind;
  std::optional<uint64_t> id;
  platform::json::Json body;
};

// The reference of a settings object: kind name and id.
struct RegistryRef {
  std::string kind;
  std::optional<uint64_t> id;
  friend bool operator==(const RegistryRef&, const RegistryRef&) = default;
};

// One page of a kind's settings objects, or a whole listing: the objects
// and the references of the records whose stored value does not decode.
struct RegistryListing {
  std::vector<RegistryObject> objects;
  std::vector<RegistryRef> unreadable;
};

// The registry id counter of one kind: its name (as the side names it) and
// the counter's value.
struct RegistryCounter {
  std::string kind;
  uint64_t value = 0;
  friend bool operator==(const RegistryCounter&, const RegistryCounter&) = default;
};

}  // namespace model
