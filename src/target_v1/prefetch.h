// Registry records read ahead: the keys of every object a call will need
// are sorted, freed of duplicates and read with one multi-range read per
// subspace, then looked up in memory instead of one point read per object.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/result.h"
#include "v1/registry/object.h"
#include "v1/registry/object_type.h"
#include "v1/smtp/queue/queued_message.h"
#include "v1/store/registry/record.h"
#include "v1/store/store.h"

namespace target_v1::prefetch {

// One key to read: its subspace and its bytes (account, collection and
// document 0, without the subspace letter).
struct PrefetchKey {
  uint8_t subspace = 0;
  v1::store::Bytes key;
  friend auto operator<=>(const PrefetchKey&, const PrefetchKey&) = default;
};

// The records found, by (subspace, key bytes); a key the store does not
// hold is absent.
class Prefetched {
 public:
  void insert(uint8_t subspace, v1::store::ByteView key, v1::store::ByteView value);
  const v1::store::Bytes* find(uint8_t subspace, v1::store::ByteView key) const;
  std::size_t size() const { return values_.size(); }
  void reserve(std::size_t n) { values_.reserve(n); }

 private:
  static std::string map_key(uint8_t subspace, v1::store::ByteView key);
  std::unordered_map<std::string, v1::store::Bytes> values_;
};

// The key of the registry record of (kind, id).
PrefetchKey registry_object_key(v1::registry::ObjectType kind, uint64_t id);

// Reads every key of `keys` (any order, repeats allowed).
model::Result<Prefetched> prefetch(const v1::store::Store& store, std::vector<PrefetchKey> keys);

// The object of (kind, id) from `records`: nothing when absent; a record
// that does not decode is the store's error as a model error.
model::Result<std::optional<v1::store::registry::HashedObject>> get_prefetched(const Prefetched& records,
                                                                               v1::registry::ObjectType kind,
                                                                               uint64_t id);

// The lookup key of a value class: its subspace and the bytes ValueKey
// serializes for it with account, collection and document 0.
PrefetchKey key_of(const v1::store::ValueClass& cls);

// The key of the queued message `queue_id` (subspace 'e').
PrefetchKey queued_message_key(uint64_t queue_id);

// The queued message stored under `queue_id`: nothing when the map does not
// hold it; a block that does not unpack or a payload that does not read is
// the store's error as a model error.
model::Result<std::optional<v1::smtp::queue::QueuedMessage>> queued_message(const Prefetched& values,
                                                                            uint64_t queue_id);

// The outbound DMARC or TLS report of a registry record class (kind
// DmarcInternalReport or TlsInternalReport): nothing when absent; a value
// that does not decode is "registry.deserialization-error" with the place of
// the kind's decoder and the raw stored bytes.
// REQUIRES: `cls` is the RegistryObject class of one of those two kinds.
model::Result<std::optional<v1::registry::Object>> registry_object(const Prefetched& values,
                                                                   v1::store::ValueClass cls);

}  // namespace target_v1::prefetch
