#include "source_v016/scan_callbacks.h"

#include <algorithm>

#include "v016/store/key_reader.h"
#include "v016/store/registry/decode.h"

namespace source_v016 {
namespace {

using v016::store::ByteView;
using v016::store::Result;

// The change id in the last 8 bytes of a change-log key; a shorter key
// fails with the reader's "store.data-corruption".
Result<uint64_t> change_id_of(ByteView key) {
  return v016::store::deserialize_be_u64(key, key.size() >= 8 ? key.size() - 8 : key.size());
}

std::size_t at_least_one(uint64_t limit) {
  return static_cast<std::size_t>(std::max<uint64_t>(limit, 1));
}

std::size_t reserve_for(std::size_t limit) { return std::min(limit, kPageReserveCap); }

void record_items(ChangeMap& map, const DecodedChangeSet& set) {
  map.record(set.deleted, ChangeKind::Deleted);
  map.record(set.inserted, ChangeKind::Inserted);
  map.record(set.updated, ChangeKind::Updated);
}

void record_containers(ChangeMap& map, const DecodedChangeSet& set) {
  map.record(set.container_deleted, ChangeKind::Deleted);
  map.record(set.container_inserted, ChangeKind::Inserted);
  map.record(set.container_updated, ChangeKind::Updated);
  map.record(set.child_updated, ChangeKind::Updated);
}

IterateCallback global_page(GlobalPage& page, std::size_t key_size) {
  return [&page, key_size](ByteView key, ByteView value) -> Result<bool> {
    if (key.size() == key_size) {
      auto id = v016::store::deserialize_be_u64(key, key_size - 8);
      if (!id) return std::unexpected(std::move(id.error()));
      page.pairs.emplace_back(*id, Bytes(value.begin(), value.end()));
    }
    return page.pairs.size() < page.limit;
  };
}

}  // namespace

IterateCallback changelog_closure(ChangelogScan& scan) {
  return [&scan](ByteView key, ByteView value) -> Result<bool> {
    auto change_id = change_id_of(key);
    if (!change_id) return std::unexpected(std::move(change_id.error()));
    if (*change_id == scan.checkpoint) return true;
    if (value.empty()) {
      scan.empty_row_seen = true;
      return false;
    }
    auto set = decode_change_set(value);
    if (!set) {
      scan.failed_change_id = *change_id;
      return false;
    }
    if (scan.selector == 0) {
      record_items(scan.changes, *set);
    } else if (scan.selector == 1) {
      record_containers(scan.changes, *set);
    } else {
      record_containers(scan.changes, *set);
      record_items(scan.changes, *set);
    }
    return true;
  };
}

ChangelogPage::ChangelogPage(uint8_t collection_byte, uint64_t max_rows)
    : collection(collection_byte), limit(at_least_one(max_rows)) {
  rows.reserve(reserve_for(limit));
}

IterateCallback changelog_page_closure(ChangelogPage& page) {
  return [&page](ByteView key, ByteView value) -> Result<bool> {
    auto change_id = change_id_of(key);
    if (!change_id) return std::unexpected(std::move(change_id.error()));
    ChangeLogRow row{std::monostate{}, *change_id, page.collection};
    if (!value.empty()) {
      if (page.collection >= 128 && page.collection <= 254) {
        auto vanished = split_nul_strings(page.collection, value);
        if (!vanished) {
          page.failed_change_id = *change_id;
          return false;
        }
        row.content = std::move(*vanished);
      } else {
        auto set = decode_change_set(value);
        if (!set) {
          page.failed_change_id = *change_id;
          return false;
        }
        row.content = std::move(*set);
      }
    }
    page.rows.push_back(std::move(row));
    return page.rows.size() < page.limit;
  };
}

RegistryPage::RegistryPage(std::string kind, uint64_t max_objects)
    : kind_name(std::move(kind)), limit(at_least_one(max_objects)) {
  objects.reserve(reserve_for(limit));
}

IterateCallback registry_object_closure(RegistryPage& page) {
  return [&page](ByteView key, ByteView value) -> Result<bool> {
    ++page.key_count;
    page.last_key.assign(key.begin(), key.end());
    if (key.size() != 10) return true;
    auto id = v016::store::deserialize_be_u64(key, 2);
    if (!id) return std::unexpected(std::move(id.error()));
    page.last_id = *id;
    auto decoded = v016::store::registry::decode_object(key, value);
    if (decoded) {
      page.objects.emplace_back(*id, std::move(decoded->object));
    } else {
      page.failures.push_back(RegistryReadFailure{
          page.kind_name, *id == v016::store::registry::SINGLETON_ID ? std::nullopt : std::optional<uint64_t>(*id)});
    }
    return page.objects.size() < page.limit;
  };
}

GlobalPage::GlobalPage(uint64_t max_pairs) : limit(at_least_one(max_pairs)) { pairs.reserve(reserve_for(limit)); }

IterateCallback global_page_closure(GlobalPage& page) { return global_page(page, 8); }
IterateCallback global_page_suffix_closure(GlobalPage& page) { return global_page(page, 16); }

}  // namespace source_v016
