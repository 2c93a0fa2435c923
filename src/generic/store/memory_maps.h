// MemoryMaps: the storage of an in-memory store back end. Per subspace
// letter one ordered map of key bytes to value bytes (keys in unsigned byte
// order), created by the first change to it. A map is never changed once
// published: a reader takes the current map (a snapshot) under a short
// shared lock and reads it without the lock, so a scan callback may use the
// store and a multi-range read sees one view; a writer changes copies of the
// maps it touches and publishes them together under the exclusive lock.
//
//   MemoryMaps::Edit edit(maps);         // holds the exclusive lock
//   edit.change('t')[key] = value;       // a copy of map 't'
//   edit.publish();                      // readers now see the change
//
// Each version's in-memory store keeps its own write rules on top (what a
// failing operation leaves behind, how counters and change ids are kept).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <type_traits>
#include <unordered_map>

#include "generic/store/bytes.h"

namespace generic::store {

class MemoryMaps {
 public:
  using Map = std::map<Bytes, Bytes, KeyLess>;
  using Snapshot = std::shared_ptr<const Map>;

  // The current map of a subspace; null when it was never written.
  Snapshot snapshot(uint8_t subspace) const;

  // The entries of a subspace (0 for a subspace never written).
  std::size_t size(uint8_t subspace) const;

  // Removes the keys in [from, to) of a subspace; nothing when from >= to.
  void delete_range(uint8_t subspace, ByteView from, ByteView to);

  // A read that holds the shared lock while it lasts: writers wait for it.
  // REQUIRES: the thread starts no write while it holds a Read.
  class Read {
   public:
    explicit Read(const MemoryMaps& maps) : maps_(maps), lock_(maps.mutex_) {}
    // The map of a subspace; null when it was never written.
    const Map* find(uint8_t subspace) const;

   private:
    const MemoryMaps& maps_;
    std::shared_lock<std::shared_mutex> lock_;
  };

  // One write: private copies of the maps it changes, published together.
  // Holds the exclusive lock from construction to destruction; what is not
  // published is dropped.
  class Edit {
   public:
    explicit Edit(MemoryMaps& maps) : maps_(maps), lock_(maps.mutex_) {}
    Edit(const Edit&) = delete;
    Edit& operator=(const Edit&) = delete;

    // The map as this write sees it (its own copy once changed); null when
    // the subspace has none.
    const Map* find(uint8_t subspace) const;
    // The value under `key` as this write sees it.
    const Bytes* lookup(uint8_t subspace, ByteView key) const;
    // The writable copy of a subspace's map (created empty when none).
    Map& change(uint8_t subspace);
    // Makes every change visible to readers.
    void publish();

   private:
    MemoryMaps& maps_;
    std::unique_lock<std::shared_mutex> lock_;
    std::unordered_map<uint8_t, std::shared_ptr<Map>> copies_;
  };

 private:
  mutable std::shared_mutex mutex_;
  std::unordered_map<uint8_t, Snapshot> maps_;
};

// Walks the entries of `map` with keys in [begin, end] (both included),
// ascending or descending, handing at most `limit` of them to
// `visit(const Bytes& key, const Bytes& value)`, which answers
// std::expected<bool, E>: true to go on, false to stop, an error to end.
// Answers true when the walk ran to its end (or the limit), false when
// `visit` stopped it, or the error. A range whose begin lies after its end
// is empty.
template <class Visit>
auto walk(const MemoryMaps::Map& map, ByteView begin, ByteView end, bool ascending, std::size_t limit, Visit&& visit)
    -> std::invoke_result_t<Visit&, const Bytes&, const Bytes&> {
  if (key_less(end, begin)) return true;
  const auto first = map.lower_bound(begin);
  const auto last = map.upper_bound(end);
  std::size_t seen = 0;
  if (ascending) {
    for (auto it = first; it != last; ++it) {
      if (seen == limit) return true;
      ++seen;
      auto more = visit(it->first, it->second);
      if (!more || !*more) return more;
    }
  } else {
    for (auto it = last; it != first;) {
      --it;
      if (seen == limit) return true;
      ++seen;
      auto more = visit(it->first, it->second);
      if (!more || !*more) return more;
    }
  }
  return true;
}

}  // namespace generic::store
