// The settings objects of a version 1 data store: which kinds hold records,
// one kind's records page by page, every object at once, and the registry
// id counters.
//
//   record key := kind:u16be id:u64be   (10 bytes, in the kind's subspace;
//                                        rows with keys of any other length
//                                        in a kind's range are no records)
//   id counter := 0x06 kind:u16be       (subspace 'n')
//
// Scans ask the store for a bounded number of keys. Rows that are no
// records count towards that bound, so a scan that used its bound up
// without filling the page goes on from the key after the last row it saw:
// a run of such rows in front of a kind's records never hides them.
#include <algorithm>
#include <limits>
#include <string>
#include <utility>

#include "adapter_v1/store_error.h"
#include "platform/codec/fixed.h"
#include "source_v1/source_v1.h"
#include "v1/registry/object_type.h"
#include "v1/store/registry/keys.h"
#include "v1/store/registry/record.h"
#include "v1/store/scan_callbacks.h"
#include "v1/store/subspace.h"

namespace source_v1 {
namespace {

using v1::registry::ObjectType;

constexpr uint64_t kLastRegistryId = std::numeric_limits<uint64_t>::max();
// Keys read per scan while looking for a kind's first record.
constexpr std::size_t kKindProbeKeys = 64;
// A page reserves room for at most this many records up front.
constexpr std::size_t kPageReserve = 1024;

v1::store::Bytes registry_record_key(uint16_t kind, uint64_t id) {
  v1::store::Bytes key;
  key.reserve(10);
  platform::codec::put_fixed_be<uint16_t>(key, kind);
  platform::codec::put_fixed_be<uint64_t>(key, id);
  return key;
}

// The smallest key that sorts after `key`.
v1::store::Bytes key_after(v1::store::Bytes key) {
  key.push_back(0);
  return key;
}

// Whether the kind's range holds at least one record key.
model::Result<bool> kind_has_records(const v1::store::Store& store, uint16_t kind) {
  v1::store::IterateParams scan;
  scan.subspace = v1::store::registry_object_subspace(kind);
  scan.begin = registry_record_key(kind, 0);
  scan.end = registry_record_key(kind, kLastRegistryId);
  scan.limit = kKindProbeKeys;
  scan.values = false;
  for (;;) {
    bool found = false;
    std::size_t rows = 0;
    v1::store::Bytes last_key;
    auto scanned = store.iterate(scan, [&](v1::store::ByteView key, v1::store::ByteView) -> v1::store::Result<bool> {
      ++rows;
      found = key.size() == 10;
      last_key.assign(key.begin(), key.end());
      return !found;
    });
    if (!scanned) return std::unexpected(adapter_v1::from_v1_trc(std::move(scanned.error())));
    if (found || rows < kKindProbeKeys) return found;
    scan.begin = key_after(std::move(last_key));
  }
}

model::Error unknown_kind(const std::string& name) {
  return model::Error::fatal("unknown v1 registry object " + name);
}

}  // namespace

model::Result<std::vector<std::string>> SourceV1::registry_kinds() {
  std::vector<std::string> kinds;
  for (uint16_t id = 0; id < ObjectType::count(); ++id) {
    const auto kind = ObjectType::from_id(id);
    if (!kind) continue;
    TW_TRY(const bool found, kind_has_records(store_, id));
    if (found) kinds.push_back(kind->schema_name());
  }
  return kinds;
}

model::Result<model::RegistryListing> SourceV1::registry_page(const std::string& kind_name,
                                                              std::optional<uint64_t> after, uint64_t page_size) {
  const auto kind = ObjectType::parse_prefixed(kind_name);
  if (!kind) return std::unexpected(unknown_kind(kind_name));
  const std::string name = kind->schema_name();
  model::RegistryListing out;
  if (after == kLastRegistryId) return out;

  const std::size_t limit = static_cast<std::size_t>(std::max<uint64_t>(page_size, 1));
  std::vector<std::pair<v1::store::Bytes, v1::store::Bytes>> records;
  records.reserve(std::min(limit, kPageReserve));
  v1::store::IterateParams scan;
  scan.subspace = v1::store::registry_object_subspace(kind->id());
  scan.begin = registry_record_key(kind->id(), after ? *after + 1 : 0);
  scan.end = registry_record_key(kind->id(), kLastRegistryId);
  for (;;) {
    const std::size_t wanted = std::min<std::size_t>(limit - records.size(), std::numeric_limits<uint32_t>::max());
    scan.limit = wanted;
    std::size_t rows = 0;
    v1::store::Bytes last_key;
    const v1::store::ScanFn collect = v1::store::collect_key_values_closure(records, limit);
    auto scanned = store_.iterate(scan, [&](v1::store::ByteView key, v1::store::ByteView value) {
      ++rows;
      last_key.assign(key.begin(), key.end());
      return collect(key, value);
    });
    if (!scanned) return std::unexpected(adapter_v1::from_v1_trc(std::move(scanned.error())));
    if (rows < wanted || records.size() >= limit) break;
    scan.begin = key_after(std::move(last_key));
  }

  out.objects.reserve(records.size());
  for (const auto& [key, value] : records) {
    const uint64_t id = platform::codec::decode_fixed_be<uint64_t>(key.data() + 2);
    auto decoded = v1::store::registry::decode_object(key, value);
    if (!decoded) {
      return std::unexpected(model::Error::invalid_v1_data(
          name + "/" + std::to_string(id) + ": " + adapter_v1::from_v1_trc(std::move(decoded.error())).message()));
    }
    out.objects.push_back(model::RegistryObject{
        name, id == ObjectType::kSingletonId ? std::nullopt : std::optional<uint64_t>(id), decoded->object.serialize()});
  }
  return out;
}

model::Result<std::vector<model::RegistryCounter>> SourceV1::registry_id_counters() {
  std::vector<model::RegistryCounter> out;
  for (uint16_t id = 0; id < ObjectType::count(); ++id) {
    const auto kind = ObjectType::from_id(id);
    if (!kind || !kind->has_flag(ObjectType::COUNTER_IDS)) continue;
    auto value = store_.get_counter(v1::store::ValueKey{0, 0, 0, v1::store::registry::id_counter_class(id)});
    if (!value) return std::unexpected(adapter_v1::from_v1_trc(std::move(value.error())));
    if (*value > 0) out.push_back({kind->schema_name(), static_cast<uint64_t>(*value)});
  }
  return out;
}

model::Result<std::vector<model::RegistryObject>> SourceV1::registry_objects(uint64_t page_size) {
  TW_TRY(auto kinds, registry_kinds());
  std::vector<model::RegistryObject> out;
  for (const std::string& kind : kinds) {
    std::optional<uint64_t> cursor;
    for (;;) {
      TW_TRY(auto page, registry_page(kind, cursor, page_size));
      if (page.objects.empty()) break;
      const std::optional<uint64_t> last = page.objects.back().id;
      if (last && cursor && *last <= *cursor) {
        return std::unexpected(model::Error::fatal("source registry page for " + kind + " did not advance past id " +
                                                   std::to_string(*last)));
      }
      std::move(page.objects.begin(), page.objects.end(), std::back_inserter(out));
      if (!last) break;
      cursor = last;
    }
  }
  return out;
}

}  // namespace source_v1
