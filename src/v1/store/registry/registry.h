// Registry: the shared handle of a version 1 registry kept in a data store.
// Settings objects live as records in the store (record.h, keys.h), except
// the DataStore object, which says how the store is reached and so lives in
// the local registry file, a JSON text file whose path the handle holds.
//
// Copies share one immutable state; every operation only reads it (the
// time-based id sequence is an atomic counter).
//
// REQUIRES: the store outlives nothing; the handle keeps it alive.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "v1/registry/object.h"
#include "v1/store/registry/record.h"
#include "v1/store/registry/write_result.h"
#include "v1/store/store.h"

namespace v1::store::registry {

// The DataStore kind, whose object the registry keeps in a local file beside
// the store rather than in the store it describes.
inline constexpr v1::registry::ObjectType kDataStoreKind{28};


// Called once per listed record with (id, listed kind, record hash, stored
// bytes borrowed for the call); false when the bytes cannot be taken as
// that kind, which ends the listing with "registry.deserialization-error".
using RecordSink = std::function<bool(uint64_t id, v1::registry::ObjectType kind, uint64_t hash, ByteView value)>;

struct RegistryQuery;
template <class Set>
struct QueryResult;

// An object that refers to another through a Link key.
struct LinkedObject {
  uint64_t id = 0;
  v1::registry::ObjectType object_type{0};
  friend bool operator==(const LinkedObject&, const LinkedObject&) = default;
};


class Registry {
 public:
  // What the handle carries besides the store.
  struct Settings {
    std::string local_path;
    std::string hostname;
    std::optional<std::pair<std::string, std::string>> recovery_admin;
    std::optional<std::string> role;
    std::optional<std::string> public_url;
    std::array<uint8_t, 16> instance_nonce{};
    uint32_t push_shard = 0;
    uint16_t node_id = 0;
    bool recovery_mode = false;
    bool update_role_permissions = false;
  };

  // The epoch of time-based ids: 2021-09-22 03:06:40 UTC.
  static constexpr int64_t kIdEpochSeconds = 1632280000;

  Registry(Store store, Settings settings);

  // Brings up the handle from the local registry file at `local_path`
  // (build.h: build_registry over the process environment).
  using PathMap = std::function<std::string(std::string_view)>;
  static std::expected<Registry, std::string> build(const std::string& local_path,
                                                    const std::optional<PathMap>& path_map);

  const Store& store() const { return state_->store; }
  const Settings& settings() const { return state_->settings; }
  const std::string& local_path() const { return state_->settings.local_path; }

  // One object by kind and id: absent, or the object with its record hash.
  // DataStore is read from the local registry file (hash 0) whatever the id;
  // its failures become "registry.local-read-error" (causedBy, reason).
  Result<std::optional<registry::HashedObject>> get(v1::registry::ObjectType kind, uint64_t id) const;

  // The local registry file: absent when it (or a directory on its path)
  // does not exist; else the DataStore object, or the message
  // "Failed to read data store settings at <path>: <cause>" /
  // "Failed to parse data store settings at <path>: <cause>".
  std::expected<std::optional<v1::registry::Object>, std::string> get_local() const;

  // Writes the DataStore object as compact JSON into the local registry
  // file, with mode 0600 (also narrowing an existing file). Failures are
  // "registry.local-write-error" (causedBy, reason).
  Result<void> write_local(const v1::registry::Object& data_store) const;

  // Hands every stored record of `kind`, in ascending id order, to `sink`.
  Result<void> list(v1::registry::ObjectType kind, const registry::RecordSink& sink) const;

  // The objects whose Link keys refer to (kind, id), in key order.
  Result<std::vector<registry::LinkedObject>> linked_objects(v1::registry::ObjectType kind, uint64_t id) const;

  // Inserts, updates or deletes one object (write.cc, delete.cc).
  Result<registry::WriteResult> write(const registry::WriteOp& op) const;

  // The ids of the objects matching `query` (query.h; Set is IdList or
  // IdBitmap).
  template <class Set>
  Result<registry::QueryResult<Set>> query(registry::RegistryQuery query) const;

  // A new time-based id: milliseconds since the id epoch (bits 63..21),
  // the low 12 bits of the sequence (20..9), node number 1 (8..0).
  uint64_t next_time_id() const;

 private:
  Result<registry::WriteResult> insert_or_update(const registry::InsertOp* insert,
                                                 const registry::UpdateOp* update) const;
  Result<registry::WriteResult> remove(const registry::DeleteOp& op) const;

  struct State {
    Store store;
    Settings settings;
    mutable std::atomic<uint64_t> sequence{0};
  };
  std::shared_ptr<const State> state_;
};


// The per-row step of a listing of `kind`: reads the id at key offset 2,
// hashes the value and hands both to `sink`.
ScanFn list_closure(v1::registry::ObjectType kind, const RecordSink& sink);

// The per-row step of a scan over Link keys: appends the referrer.
ScanFn linked_objects_closure(std::vector<LinkedObject>& out);

// The preferred match of an index lookup: the position of the candidate key
// and the object its Unique value names.
struct IndexMatch {
  std::size_t position = 0;
  uint64_t id = 0;
  uint16_t object_type = 0;
};
// The per-row step of reading several candidate Unique keys together:
// `candidates` sorted ascending (key order) without repeats; keeps the match
// of the lowest position.
ScanFn index_lookup_closure(const std::vector<Bytes>& candidates, std::optional<IndexMatch>& match);

}  // namespace v1::store::registry

// The store keeps its names for the registry handle, so callers need not name the folder.
namespace v1::store {
using registry::kDataStoreKind;
using registry::Registry;
}  // namespace v1::store
