#include "target_v1/finalize.h"

#include "model/v1_store_error.h"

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
  if (!scanned) return std::unexpected(model::from_v1_store(std::move(scanned.error())));
  return ids;
}

}  // namespace target_v1::finalize
