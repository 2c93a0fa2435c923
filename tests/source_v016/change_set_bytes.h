// The stored change-set value of the given item lists (inserted, updated,
// deleted) and container lists (inserted, updated, child updated, deleted).
#pragma once

#include <cstdint>
#include <vector>

#include "v016/store/change_log.h"

namespace source_v016::test_data {

inline v016::store::Bytes change_set(std::vector<uint64_t> ins, std::vector<uint64_t> upd, std::vector<uint64_t> del,
                                     std::vector<uint32_t> c_ins = {}, std::vector<uint32_t> c_upd = {},
                                     std::vector<uint32_t> c_child = {}, std::vector<uint32_t> c_del = {}) {
  v016::store::ChangeSet s;
  s.inserted.insert(ins.begin(), ins.end());
  s.updated.insert(upd.begin(), upd.end());
  s.deleted.insert(del.begin(), del.end());
  s.container_inserted.insert(c_ins.begin(), c_ins.end());
  s.container_updated.insert(c_upd.begin(), c_upd.end());
  s.child_updated.insert(c_child.begin(), c_child.end());
  s.container_deleted.insert(c_del.begin(), c_del.end());
  return s.serialize();
}

}  // namespace source_v016::test_data
