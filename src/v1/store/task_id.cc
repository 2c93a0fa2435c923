#include "v1/store/task_id.h"

#include <bit>

namespace v1::store {

uint64_t resolve_task_id(const TaskId& id, uint32_t account_id, uint32_t document_id) {
  const uint64_t pair = (uint64_t{account_id} << 32) | document_id;
  switch (id.kind) {
    case TaskId::Kind::Explicit:
      return id.id;
    case TaskId::Kind::Document:
      return pair;
    case TaskId::Kind::Hashed: {
      uint64_t h = (uint64_t{id.seed} * 0x9E3779B97F4A7C15ull) ^ std::rotl(pair, 17);
      h ^= h >> 30;
      h *= 0xBF58476D1CE4E5B9ull;
      h ^= h >> 27;
      h *= 0x94D049BB133111EBull;
      h ^= h >> 31;
      return (h & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;
    }
  }
  return 0;
}

}  // namespace v1::store
