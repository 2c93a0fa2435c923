// The index builder: turns the index items of a stored object (index
// entries, property values, blob links, quota and counters, search-index
// tasks, change-log entries, access grants) into operations of a write
// batch, under the account, collection and document the caller selected.
//
//   new object      apply_item(..., set = true)  for every item
//   removed object  apply_item(..., set = false) for every item
//   changed object  update_items(current, changed): equal pairs give only
//                   change-log updates, unequal pairs are merged
//
// Counters go through the batch's folding (counter_ops.h); what the builder
// appends itself it counts into the batch's byte and operation counts.
#pragma once

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "v1/common/storage/share_revoke_task.h"
#include "v1/store/write_batch.h"

namespace v1::common::storage {

// The value of an index entry or property. Numbers are written big-endian.
// A value is empty when it is none or zero bytes long; a number never is.
class IndexValue {
 public:
  using Variant = std::variant<std::monostate, v1::store::Bytes, v1::store::ByteView, std::uint32_t, std::uint64_t>;

  IndexValue() = default;
  static IndexValue none() { return {}; }
  static IndexValue bytes(v1::store::Bytes b) { return IndexValue(Variant(std::move(b))); }
  // Borrows `b`: the bytes must outlive the value.
  static IndexValue slice(v1::store::ByteView b) { return IndexValue(Variant(b)); }
  static IndexValue u32(std::uint32_t v) { return IndexValue(Variant(v)); }
  static IndexValue u64(std::uint64_t v) { return IndexValue(Variant(v)); }

  bool is_none() const { return std::holds_alternative<std::monostate>(v_); }
  bool is_empty() const;
  v1::store::Bytes to_bytes() const;

  // Equal when both are none, or neither is and their bytes are equal.
  friend bool operator==(const IndexValue& a, const IndexValue& b);

 private:
  explicit IndexValue(Variant v) : v_(std::move(v)) {}
  Variant v_;
};

// A document id in an item: a known id, one assigned at commit, or none.
using IdRef = std::optional<v1::store::DocumentRef>;

// One access grant: a rights bit set for an account.
struct Grant {
  std::uint64_t rights = 0;
  std::uint32_t account_id = 0;
  friend bool operator==(const Grant&, const Grant&) = default;
};

namespace item {
struct Index {
  std::uint8_t field = 0;
  IndexValue value;
  friend bool operator==(const Index&, const Index&) = default;
};
struct Value {
  IndexValue value;
  v1::store::ValueClass value_class;
  friend bool operator==(const Value&, const Value&) = default;
};
struct RawValue {
  v1::store::Bytes bytes;
  v1::store::ValueClass value_class;
  friend bool operator==(const RawValue&, const RawValue&) = default;
};
struct SearchIndex {
  std::uint8_t index = 0;  // which search index of the store (0 to 4)
  // A fingerprint of the indexed content: compared when a changed object's
  // items are matched (equal content queues no new task), never written.
  std::uint64_t fingerprint = 0;
  friend bool operator==(const SearchIndex&, const SearchIndex&) = default;
};
struct Blob {
  std::uint64_t number = 0;
  v1::store::BlobHash hash{};
  friend bool operator==(const Blob&, const Blob&) = default;
};
struct Quota {
  std::uint32_t used = 0;  // bytes counted against the quota
  friend bool operator==(const Quota&, const Quota&) = default;
};
struct Counter {
  std::uint16_t field = 0;  // the per-account counter (its low byte keys it)
  friend bool operator==(const Counter&, const Counter&) = default;
};
struct LogContainer {
  std::uint8_t sync_collection = 0;
  friend bool operator==(const LogContainer&, const LogContainer&) = default;
};
struct LogContainerProperty {
  std::uint8_t sync_collection = 0;
  std::vector<IdRef> ids;
  friend bool operator==(const LogContainerProperty&, const LogContainerProperty&) = default;
};
struct LogItem {
  std::uint8_t sync_collection = 0;
  IdRef prefix;
  friend bool operator==(const LogItem&, const LogItem&) = default;
};
struct Acl {
  std::vector<Grant> grants;
  friend bool operator==(const Acl&, const Acl&) = default;
};
}  // namespace item

// One index item; its kind number is the variant's position (0 to 10).
using IndexItem = std::variant<item::Index, item::Value, item::RawValue, item::SearchIndex, item::Blob, item::Quota,
                               item::Counter, item::LogContainer, item::LogContainerProperty, item::LogItem,
                               item::Acl>;

// The account id of "nobody" as `changed_by`.
inline constexpr std::uint32_t kNobody = 0xFFFFFFFF;

struct IndexBuilder {
  // Adds what inserts (`set`) or removes the item's data.
  static void apply_item(v1::store::WriteBatch& batch, IndexItem item, std::uint32_t changed_by,
                         std::optional<std::uint32_t> tenant, bool set);
  // Adds what turns `current` into `changed`. REQUIRES: both of one kind,
  // not equal, and not LogContainer (a programming error ends the process).
  static void merge_item(v1::store::WriteBatch& batch, IndexItem current, IndexItem changed,
                         std::uint32_t changed_by, std::optional<std::uint32_t> tenant);
  // Walks the stored and the new item lists of a changed object in step:
  // equal LogContainer and LogItem pairs give change-log updates, other
  // equal pairs nothing, unequal pairs are merged. REQUIRES: lists of the
  // same length holding the same kinds in the same order.
  static void update_items(v1::store::WriteBatch& batch, std::vector<IndexItem> current,
                           std::vector<IndexItem> changed, std::uint32_t changed_by,
                           std::optional<std::uint32_t> tenant);
  // Queues a search-index task for the current document: `index_it` true
  // indexes it, false removes it from the index.
  static void queue_search_index(v1::store::WriteBatch& batch, std::uint8_t index, std::uint32_t account_id,
                                 bool index_it = true);
  // Queues the cleanup after a revoked share of (owner, document).
  static void schedule_share_revoke_cleanup(v1::store::WriteBatch& batch, std::uint32_t owner,
                                            SharedObjectType type, std::uint32_t document);
};

}  // namespace v1::common::storage
