// Range-scan callbacks of the version 0.16 source: each is built by its
// caller over state the caller owns, handed to v016::store::Store::iterate,
// and read afterwards. They run one call at a time on the thread that
// delivers the records.
//
//   change-log key  := account:u32be collection:u8 change_id:u64be
//                      (the change id is read from the last 8 bytes)
//   registry key    := kind:u16be id:u64be   (10 bytes)
//   global key      := id:u64be (8 bytes) | any:u8[8] id:u64be (16 bytes)
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "source_v016/change_log_value.h"
#include "source_v016/change_map.h"
#include "v016/registry/object.h"
#include "v016/store/backend.h"

namespace source_v016 {

using v016::store::Bytes;
using v016::store::IterateCallback;

// The state of one change-log accumulation from a checkpoint.
struct ChangelogScan {
  uint64_t checkpoint = 0;
  // Which lists count: 0 the items, 1 the containers, any other both.
  uint8_t selector = 0;
  ChangeMap changes;
  // Set when a row with an empty value was met (the log no longer reaches
  // back to the checkpoint); the scan stopped there.
  bool empty_row_seen = false;
  // The change id of the first row whose value did not decode; the scan
  // stopped there.
  std::optional<uint64_t> failed_change_id;
};

// Records the changes of every row after the checkpoint into `scan`. The
// scan covers (account, collection, checkpoint) to the largest change id.
IterateCallback changelog_closure(ChangelogScan& scan);

// One row of a change-log page.
struct ChangeLogRow {
  // Empty value, change set, or vanished ids or names.
  using Content = std::variant<std::monostate, DecodedChangeSet, VanishedItems>;
  Content content;
  uint64_t change_id = 0;
  uint8_t collection = 0;
  friend bool operator==(const ChangeLogRow&, const ChangeLogRow&) = default;
};

// The most rows or objects a page reserves room for, whatever its limit.
inline constexpr std::size_t kPageReserveCap = 1024;

// A page of change-log rows read after a change id, at most `limit` rows
// (taken as at least 1).
struct ChangelogPage {
  explicit ChangelogPage(uint8_t collection, uint64_t limit);

  uint8_t collection;
  std::size_t limit;
  std::vector<ChangeLogRow> rows;
  // The change id of the row whose value did not decode; the scan stopped.
  std::optional<uint64_t> failed_change_id;
};

// Appends one decoded row per record; stops when the page is full.
IterateCallback changelog_page_closure(ChangelogPage& page);

// A registry record that did not decode: the kind name the caller asked
// for and its id (none for a singleton).
struct RegistryReadFailure {
  std::string kind;
  std::optional<uint64_t> id;
  friend bool operator==(const RegistryReadFailure&, const RegistryReadFailure&) = default;
};

// A page of the registry objects of one kind, at most `limit` objects
// (taken as at least 1); failures do not count towards the limit.
struct RegistryPage {
  RegistryPage(std::string kind_name, uint64_t limit);

  std::string kind_name;
  std::size_t limit;
  uint64_t key_count = 0;
  // The key of the last row seen, record or not.
  Bytes last_key;
  std::optional<uint64_t> last_id;
  std::vector<std::pair<uint64_t, v016::registry::Object>> objects;
  std::vector<RegistryReadFailure> failures;
};

// Decodes each record of a kind's registry subspace into the page; keys not
// exactly 10 bytes long are counted and skipped.
IterateCallback registry_object_closure(RegistryPage& page);

// A page of (id, value) pairs of global records, at most `limit` pairs
// (taken as at least 1).
struct GlobalPage {
  explicit GlobalPage(uint64_t limit);

  std::size_t limit;
  std::vector<std::pair<uint64_t, Bytes>> pairs;
};

// Keys of exactly 8 bytes, the whole key being the id.
IterateCallback global_page_closure(GlobalPage& page);
// Keys of exactly 16 bytes, the id in bytes 8 to 15.
IterateCallback global_page_suffix_closure(GlobalPage& page);

}  // namespace source_v016
