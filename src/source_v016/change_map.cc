#include "source_v016/change_map.h"

namespace source_v016 {

void ChangeMap::record(const std::vector<uint64_t>& ids, ChangeKind kind) {
  for (uint64_t id : ids) {
    auto [it, inserted] = entries_.try_emplace(static_cast<uint32_t>(id), ChangeKinds{kind, kind});
    if (!inserted) it->second.last = kind;
  }
}

}  // namespace source_v016
