// The registry's index keys of an object as the store's index entries, so
// that a registry writer can hand the keys of an object's old and new state
// to WriteBatch::write_index_entries.
#pragma once

#include <vector>

#include "v016/registry/index_key.h"
#include "v016/store/registry_index.h"

namespace v016::store::registry {

IndexEntry to_index_entry(const v016::registry::IndexKey& key);
std::vector<IndexEntry> to_index_entries(const v016::registry::IndexKeys& keys);

}  // namespace v016::store::registry
