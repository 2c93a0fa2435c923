#include "generic/store/memory_maps.h"

namespace generic::store {

MemoryMaps::Snapshot MemoryMaps::snapshot(uint8_t subspace) const {
  std::shared_lock lock(mutex_);
  auto it = maps_.find(subspace);
  return it == maps_.end() ? nullptr : it->second;
}

std::size_t MemoryMaps::size(uint8_t subspace) const {
  const Snapshot map = snapshot(subspace);
  return map ? map->size() : 0;
}

void MemoryMaps::delete_range(uint8_t subspace, ByteView from, ByteView to) {
  if (!key_less(from, to)) return;
  Edit edit(*this);
  const Map* current = edit.find(subspace);
  if (current == nullptr) return;
  const auto first = current->lower_bound(from);
  if (first == current->end() || !key_less(first->first, to)) return;
  Map& map = edit.change(subspace);
  map.erase(map.lower_bound(from), map.lower_bound(to));
  edit.publish();
}

const MemoryMaps::Map* MemoryMaps::Read::find(uint8_t subspace) const {
  auto it = maps_.maps_.find(subspace);
  return it == maps_.maps_.end() ? nullptr : it->second.get();
}

const MemoryMaps::Map* MemoryMaps::Edit::find(uint8_t subspace) const {
  if (auto it = copies_.find(subspace); it != copies_.end()) return it->second.get();
  if (auto it = maps_.maps_.find(subspace); it != maps_.maps_.end()) return it->second.get();
  return nullptr;
}

const Bytes* MemoryMaps::Edit::lookup(uint8_t subspace, ByteView key) const {
  const Map* map = find(subspace);
  if (map == nullptr) return nullptr;
  auto it = map->find(key);
  return it == map->end() ? nullptr : &it->second;
}

MemoryMaps::Map& MemoryMaps::Edit::change(uint8_t subspace) {
  auto& copy = copies_[subspace];
  if (!copy) {
    auto it = maps_.maps_.find(subspace);
    copy = it != maps_.maps_.end() ? std::make_shared<Map>(*it->second) : std::make_shared<Map>();
  }
  return *copy;
}

void MemoryMaps::Edit::publish() {
  for (auto& [subspace, copy] : copies_) maps_.maps_[subspace] = std::move(copy);
  copies_.clear();
}

}  // namespace generic::store
