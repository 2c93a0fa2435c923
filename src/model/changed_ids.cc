#include "model/changed_ids.h"

namespace model {

void ChangedIds::merge(std::span<const uint64_t> values, ChangeKind kind) {
  for (uint64_t value : values) {
    const auto [it, added] = ids.try_emplace(static_cast<uint32_t>(value), Kinds{kind, kind});
    if (!added) it->second.last = kind;
  }
}

}  // namespace model
