#include "target_v1/finalize/finalize.h"

#include "adapter_v1/store_error.h"

namespace target_v1::finalize {

model::Result<std::vector<uint32_t>> collect_document_ids(const v1::store::Store& store, uint32_t account_id,
                                                          uint8_t collection) {
  v1::store::IterateParams params;
  params.subspace = 'p';
  params.begin = v1::store::ValueKey{account_id, collection, 0, v1::store::Property{50}}.serialize();
  params.end = v1::store::ValueKey{account_id, collection, UINT32_MAX, v1::store::Property{50}}.serialize();
  params.values = false;
  std::vector<uint32_t> ids;
  auto scanned = store.iterate(params, [&](v1::store::ByteView key, v1::store::ByteView) -> v1::store::Result<bool> {
    if (key.size() < 4) {
      return std::unexpected(
          v1::store::with_key(v1::store::Error(v1::trc::StoreEvent::DataCorruption).details("Key too short"), key));
    }
    const auto tail = key.subspan(key.size() - 4);
    ids.push_back(uint32_t{tail[0]} << 24 | uint32_t{tail[1]} << 16 | uint32_t{tail[2]} << 8 | tail[3]);
    return true;
  });
  if (!scanned) return std::unexpected(adapter_v1::from_v1_store(std::move(scanned.error())));
  return ids;
}

model::Result<void> reopen_account(const v1::store::Store& store, uint32_t account_id,
                                   const model::LogPositions& positions) {
  for (const uint8_t group : kFinalizeGroups) {
    uint64_t position = 0;
    for (const auto& [kind, saved] : positions) {
      if (static_cast<uint8_t>(kind) == group) position = saved;
    }
    if (position == UINT64_MAX) continue;
    v1::store::Bytes from;
    v1::store::Bytes to;
    for (int shift = 24; shift >= 0; shift -= 8) from.push_back(static_cast<uint8_t>(account_id >> shift));
    to = from;
    from.push_back(group);
    for (int shift = 56; shift >= 0; shift -= 8) from.push_back(static_cast<uint8_t>((position + 1) >> shift));
    to.push_back(static_cast<uint8_t>(group + 1));
    auto deleted = store.delete_range(v1::store::RawKey{std::move(from), 'l'}, v1::store::RawKey{std::move(to), 'l'});
    if (!deleted) return std::unexpected(adapter_v1::from_v1_store(std::move(deleted.error())));
  }
  return {};
}

}  // namespace target_v1::finalize
