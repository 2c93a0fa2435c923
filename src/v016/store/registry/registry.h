// Registry: the registry of the version 0.16 server's settings objects as
// the data store keeps them, one record per object under [kind, id] in the
// kind's registry subspace. Reads one object, lists every object of a kind,
// and answers queries over the objects' index entries (registry_query.cc).
#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "v016/registry/object.h"
#include "v016/registry/schema/store.h"
#include "v016/store/registry/decode.h"
#include "v016/store/registry/query.h"
#include "v016/store/registry/registry_write.h"
#include "v016/store/store.h"

namespace v016::store::registry {

// The kind number of DataStore, whose object the registry keeps in a local
// file beside the store rather than in the store it describes.
inline constexpr uint16_t kDataStoreKind = 28;

// One element of a listing: the object, its id, the kind asked for and the
// hash of its stored bytes.
struct ListedObject {
  v016::registry::Object object;
  uint64_t id;
  v016::registry::ObjectType kind;
  uint64_t hash;
};

// An object that refers to another through a Reference key.
struct LinkedObject {
  uint64_t id;
  uint16_t kind;
  friend bool operator==(const LinkedObject&, const LinkedObject&) = default;
};

class Registry {
 public:
  // The id epoch of generated ids: 2024-01-01T00:00:00Z in milliseconds.
  static constexpr uint64_t kIdEpochMs = 1704067200000;
  static constexpr uint16_t kDefaultNodeId = 1;

  // `local_path`: the local registry file, the store definition file that
  // holds the DataStore object (none: no local file).
  explicit Registry(Store store, std::string local_path = {})
      : store_(std::move(store)), local_path_(std::move(local_path)) {}

  const Store& store() const { return store_; }
  const std::string& local_path() const { return local_path_; }

  // One object and the hash of its stored bytes; none when absent. Objects
  // of kind DataStore (any id) live in the local registry file (hash 0);
  // its read errors become "registry.local-read-error" with the message as
  // reason.
  Result<std::optional<registry::DecodedObject>> get(v016::registry::ObjectType kind, uint64_t id) const;
  // The object alone; errors unchanged.
  Result<std::optional<v016::registry::Object>> get_typed(v016::registry::ObjectType kind, uint64_t id) const;
  // The local registry file's DataStore; none when the file does not
  // exist. Errors: "Failed to read data store settings at {}: {}",
  // "Failed to parse data store settings at {}: {}".
  std::expected<std::optional<v016::registry::schema::DataStore>, std::string> get_local() const;

  // Inserts, updates or deletes one object (registry_write.h). Request
  // refusals are WriteResult variants; store and file failures errors.
  Result<registry::WriteResult> write(RegistryWrite request) const;

  // The next generated id at `now_ms` (milliseconds since 1970):
  //   (now_ms - epoch) << 21 | (sequence mod 4096) << 9 | node id
  uint64_t generate_id(uint64_t now_ms) const;

  // Every object of `kind` in ascending id order; on any failure nothing
  // but the error (with the listing's causedBy appended).
  Result<std::vector<ListedObject>> list(v016::registry::ObjectType kind) const;

  // The ids of the objects of the query's kind that satisfy every filter,
  // ascending; without filters, the kind's ids from its IdMarker keys.
  // Paging is applied inside the scan for one filter (of one word) or none,
  // otherwise to the intersected result. TextMatch takes a text only
  // ("registry.not-supported").
  Result<std::vector<uint64_t>> query(const registry::RegistryQuery& query) const;
  // Fills `collector` from the non-unique index entries of (kind, property)
  // that compare with `value` as `op` says; its ids end sorted. A failure
  // gets this scan's causedBy.
  // REQUIRES: op is not TextMatch.
  Result<void> query_index(uint16_t kind, uint16_t property, registry::QueryOperator op, ByteView value,
                           registry::QueryCollector& collector) const;
  // The same over the per-kind unique entries, whose values hold the
  // owning object's [kind, id].
  Result<void> query_unique(uint16_t kind, uint16_t property, registry::QueryOperator op, ByteView value,
                            registry::QueryCollector& collector) const;

  // The per-record callback of a listing of `kind`: decodes each value with
  // the kind's decoder and appends it to `out`.
  static IterateCallback list_closure(v016::registry::ObjectType kind, std::vector<ListedObject>& out);

  // The per-key callback of a query without filters over the kind's
  // IdMarker keys (FF FF kind:u16 id:u64): while `skip` is above 0 it counts
  // down and leaves the key unread; otherwise the id at key offset 4 is
  // appended to `out`, and the scan stops once `out` holds `limit` ids. A
  // key shorter than 12 bytes ends the scan with "store.data-corruption".
  // REQUIRES: `skip` and `out` outlive the callback.
  static IterateCallback query_ids_callback(uint64_t& skip, std::optional<uint64_t> limit,
                                            std::vector<uint64_t>& out);

  // The per-key callback of a scan of Index keys from [P, ...] on, where P
  // is kind:u16 property:u16: stops at the first key that does not begin
  // with P, ends the scan with "store.data-corruption" (key, causedBy) for
  // a key of P shorter than 12 bytes, and hands the id (last 8 bytes) of
  // every key whose value (between P and the id) compares with `value` as
  // `op` says to the collector's accept rule.
  // REQUIRES: `value` and `collector` outlive the callback.
  static IterateCallback query_index_closure(uint16_t kind, uint16_t property, registry::QueryOperator op,
                                             ByteView value, registry::QueryCollector& collector);
  // The per-record callback of a scan of per-kind Unique keys [P, value]:
  // stops at the first key outside P, and hands the id at offset 2 of the
  // stored value of every matching key to the collector (a value shorter
  // than 10 bytes ends the scan with the reader's "store.data-corruption").
  // REQUIRES: `value` and `collector` outlive the callback.
  static IterateCallback query_unique_closure(uint16_t kind, uint16_t property, registry::QueryOperator op,
                                              ByteView value, registry::QueryCollector& collector);

  // The per-key callback of a scan of the Reference keys of one target
  //   Reference key := target_kind:u16 target_id:u64 kind:u16 id:u64
  // collecting (id, kind) of every referring object; keys not exactly 20
  // bytes long are skipped, a kind above 116 ends the scan with
  // "registry.deserialization-error" (causedBy, key).
  static IterateCallback linked_objects_closure(std::vector<LinkedObject>& linked);
  // The inclusive range, keys only, of the Reference keys of (kind, id).
  static IterateParams linked_objects_range(uint16_t target_kind, uint64_t target_id);

 private:
  Result<registry::WriteResult> insert_or_update(RegistryWrite request) const;
  Result<registry::WriteResult> remove(RegistryWrite::Delete request) const;
  Result<void> write_local(const v016::registry::schema::DataStore& store) const;

  Store store_;
  std::string local_path_;
  uint16_t node_id_ = kDefaultNodeId;
  // Shared by the copies of a handle, so one registry never repeats a
  // sequence number within a millisecond.
  std::shared_ptr<std::atomic<uint32_t>> sequence_ = std::make_shared<std::atomic<uint32_t>>(0);
};

}  // namespace v016::store::registry

// The store keeps its names for the registry handle, so callers need not name the folder.
namespace v016::store {
using registry::kDataStoreKind;
using registry::ListedObject;
using registry::LinkedObject;
using registry::Registry;
}  // namespace v016::store
