#include "target_v1/prefetch.h"

#include <algorithm>

#include "adapter_v1/store_error.h"
#include "v1/store/ranges/read_ranges.h"

namespace target_v1::prefetch {

std::string Prefetched::map_key(uint8_t subspace, v1::store::ByteView key) {
  std::string out(1, static_cast<char>(subspace));
  out.append(reinterpret_cast<const char*>(key.data()), key.size());
  return out;
}

void Prefetched::insert(uint8_t subspace, v1::store::ByteView key, v1::store::ByteView value) {
  values_.insert_or_assign(map_key(subspace, key), v1::store::Bytes(value.begin(), value.end()));
}

const v1::store::Bytes* Prefetched::find(uint8_t subspace, v1::store::ByteView key) const {
  const auto it = values_.find(map_key(subspace, key));
  return it == values_.end() ? nullptr : &it->second;
}

PrefetchKey registry_object_key(v1::registry::ObjectType kind, uint64_t id) {
  const v1::store::ValueKey key{0, 0, 0, v1::store::RegistryClass(v1::store::RegistryObject{kind.id(), id})};
  return {key.subspace(), key.serialize()};
}

model::Result<Prefetched> prefetch(const v1::store::Store& store, std::vector<PrefetchKey> keys) {
  std::ranges::sort(keys);
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  Prefetched out;
  out.reserve(keys.size());
  for (std::size_t run = 0; run < keys.size();) {
    const uint8_t subspace = keys[run].subspace;
    std::vector<v1::store::IterateParams> ranges;
    for (; run < keys.size() && keys[run].subspace == subspace; ++run) {
      v1::store::IterateParams range;
      range.subspace = subspace;
      range.begin = keys[run].key;
      range.end = keys[run].key;
      ranges.push_back(std::move(range));
    }
    auto read = v1::store::ranges::read_ranges(
        store, std::move(ranges), [&](v1::store::ByteView key, v1::store::ByteView value) -> v1::store::Result<bool> {
          out.insert(subspace, key, value);
          return true;
        });
    if (!read) return std::unexpected(adapter_v1::from_v1_store(std::move(read.error())));
  }
  return out;
}

model::Result<std::optional<v1::store::registry::HashedObject>> get_prefetched(const Prefetched& records,
                                                                               v1::registry::ObjectType kind,
                                                                               uint64_t id) {
  const PrefetchKey key = registry_object_key(kind, id);
  const v1::store::Bytes* value = records.find(key.subspace, key.key);
  if (value == nullptr) return std::optional<v1::store::registry::HashedObject>();
  auto decoded = v1::store::registry::decode_object(key.key, *value);
  if (!decoded) return std::unexpected(adapter_v1::from_v1_store(std::move(decoded.error())));
  return std::optional<v1::store::registry::HashedObject>(std::move(*decoded));
}

}  // namespace target_v1::prefetch
