#include "target_v1/prefetch.h"

#include <algorithm>

#include "adapter_v1/store_error.h"
#include "v1/store/archive.h"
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

PrefetchKey key_of(const v1::store::ValueClass& cls) {
  const v1::store::ValueKey key{0, 0, 0, cls};
  return {key.subspace(), key.serialize()};
}

PrefetchKey queued_message_key(uint64_t queue_id) {
  return key_of(v1::store::QueueClass(v1::store::QueueMessage{queue_id}));
}

model::Result<std::optional<v1::smtp::queue::QueuedMessage>> queued_message(const Prefetched& values,
                                                                            uint64_t queue_id) {
  const PrefetchKey key = queued_message_key(queue_id);
  const v1::store::Bytes* stored = values.find(key.subspace, key.key);
  if (stored == nullptr) return std::optional<v1::smtp::queue::QueuedMessage>();
  auto block = v1::store::Archive::unpack(*stored);
  if (!block) return std::unexpected(adapter_v1::from_v1_store(std::move(block.error())));
  auto message = v1::smtp::queue::QueuedMessage::from_archive(block->payload, block->form != 2);
  if (!message) return std::unexpected(adapter_v1::from_v1_store(std::move(message.error())));
  return std::optional(std::move(*message));
}

model::Result<std::optional<v1::registry::Object>> registry_object(const Prefetched& values,
                                                                   v1::store::ValueClass cls) {
  const PrefetchKey key = key_of(cls);
  const auto& object = std::get<v1::store::RegistryObject>(*cls.get_if<v1::store::RegistryClass>());
  const v1::store::Bytes* stored = values.find(key.subspace, key.key);
  if (stored == nullptr) return std::optional<v1::registry::Object>();
  auto decoded = object.object_type == 113 ? v1::store::registry::decode_tls_internal_report(*stored)
                                           : v1::store::registry::decode_dmarc_internal_report(*stored);
  if (!decoded) return std::unexpected(adapter_v1::from_v1_store(std::move(decoded.error())));
  return std::optional(std::move(*decoded));
}

}  // namespace target_v1::prefetch
