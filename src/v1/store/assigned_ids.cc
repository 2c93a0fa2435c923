#include "v1/store/assigned_ids.h"

#include "platform/codec/fixed.h"
#include "v1/store/archive.h"
#include "v1/store/internal_error.h"

namespace v1::store {
namespace {

void write_at(Bytes& buffer, uint32_t offset, const Bytes& bytes) {
  if (uint64_t{offset} + bytes.size() > buffer.size()) unreachable("patch past the end of its value");
  std::copy(bytes.begin(), bytes.end(), buffer.begin() + offset);
}

}  // namespace

void AssignedIds::assign_range(uint32_t first, uint32_t count, uint32_t counter) {
  const std::size_t need = std::size_t{first} + count;
  if (ids.size() < need) ids.resize(need, kUnassignedId);
  for (uint32_t i = 0; i < count; ++i) ids[first + i] = counter - count + 1 + i;
}

uint32_t AssignedIds::id_at(uint32_t slot) const {
  if (slot >= ids.size()) unreachable("assigned id slot out of range");
  return ids[slot];
}

void AssignedIds::resolve_placeholders(const std::vector<Patch>& patches, Bytes& buffer) const {
  for (const Patch& p : patches) {
    Bytes bytes;
    switch (p.kind) {
      case 0:
        platform::codec::put_u32_be(bytes, id_at(p.slot));
        write_at(buffer, p.offset, bytes);
        break;
      case 1:
        platform::codec::put_u32_le(bytes, id_at(p.slot) + p.addend);
        write_at(buffer, p.offset, bytes);
        Archive::update_check_value(buffer);
        break;
      case 2:
        platform::codec::put_u64_be(bytes, change_id);
        write_at(buffer, p.offset, bytes);
        break;
      default:
        unreachable("unknown patch kind");
    }
  }
}

std::optional<uint64_t> AssignedIds::change_id_of(uint32_t account_id, uint8_t collection) const {
  for (auto it = change_ids.rbegin(); it != change_ids.rend(); ++it) {
    if (it->account_id == account_id && it->collection == collection) return it->change_id;
  }
  return std::nullopt;
}

void AssignedIds::restore(const Checkpoint& cp) {
  if (change_ids.size() > cp.change_ids) change_ids.resize(cp.change_ids);
  if (ids.size() > cp.ids) ids.resize(cp.ids);
  last_counter = cp.last_counter;
  reported = cp.reported;
  change_id = 0;
}

}  // namespace v1::store
