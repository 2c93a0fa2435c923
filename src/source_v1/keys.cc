#include "source_v1/keys.h"

#include <algorithm>

#include "adapter_v1/store_error.h"
#include "rt/ordered_window.h"
#include "v1/store/scan_callbacks.h"
#include "v1/store/value_key.h"

namespace source_v1::keys {

model::Result<std::vector<std::pair<uint32_t, v1::store::Bytes>>> scan_values(const v1::store::Store& store,
                                                                              uint32_t account_id,
                                                                              uint8_t collection,
                                                                              const v1::store::ValueClass& cls,
                                                                              std::optional<uint32_t> after,
                                                                              uint32_t limit) {
  std::vector<std::pair<uint32_t, v1::store::Bytes>> out;
  if (after && *after == UINT32_MAX) return out;
  const std::size_t page = std::max<uint32_t>(limit, 1);
  const v1::store::ValueKey first{account_id, collection, after ? *after + 1 : 0, cls};
  const v1::store::ValueKey last{account_id, collection, UINT32_MAX, cls};
  v1::store::IterateParams range;
  range.subspace = first.subspace();
  range.begin = first.serialize();
  range.end = last.serialize();
  range.limit = page;
  auto scanned = store.iterate(range, [&](v1::store::ByteView key, v1::store::ByteView value) -> v1::store::Result<bool> {
    auto id = v1::store::document_id_of(key);
    if (!id) return std::unexpected(std::move(id.error()));
    out.emplace_back(*id, v1::store::Bytes(value.begin(), value.end()));
    return out.size() < page;
  });
  if (!scanned) return std::unexpected(adapter_v1::from_v1_trc(std::move(scanned.error())));
  return out;
}

model::Result<std::vector<std::pair<uint32_t, v1::store::Bytes>>> scan_range(const v1::store::Store& store,
                                                                             uint32_t account_id,
                                                                             uint8_t collection,
                                                                             const v1::store::ValueClass& cls,
                                                                             uint32_t first, uint32_t last) {
  std::vector<std::pair<uint32_t, v1::store::Bytes>> out;
  const v1::store::ValueKey from{account_id, collection, first, cls};
  const v1::store::ValueKey to{account_id, collection, last, cls};
  v1::store::IterateParams range;
  range.subspace = from.subspace();
  range.begin = from.serialize();
  range.end = to.serialize();
  auto scanned = store.iterate(range, [&](v1::store::ByteView key, v1::store::ByteView value) -> v1::store::Result<bool> {
    auto id = v1::store::document_id_of(key);
    if (!id) return std::unexpected(std::move(id.error()));
    out.emplace_back(*id, v1::store::Bytes(value.begin(), value.end()));
    return true;
  });
  if (!scanned) return std::unexpected(adapter_v1::from_v1_trc(std::move(scanned.error())));
  return out;
}

model::Result<std::vector<std::pair<uint32_t, v1::store::Bytes>>> get_values(const v1::store::Store& store,
                                                                             uint32_t account_id,
                                                                             uint8_t collection,
                                                                             const v1::store::ValueClass& cls,
                                                                             const std::vector<uint32_t>& ids) {
  using Read = v1::store::Result<std::optional<v1::store::Bytes>>;
  std::vector<std::pair<uint32_t, v1::store::Bytes>> out;
  out.reserve(ids.size());
  std::optional<model::Error> failure;
  rt::run_ordered_window(
      ids.size(), kReadsInFlight,
      [&](std::size_t i) -> Read {
        const v1::store::ValueKey key{account_id, collection, ids[i], cls};
        return store.get_value<v1::store::Bytes>(key, [](v1::store::ByteView, v1::store::ByteView value) {
          return v1::store::Result<v1::store::Bytes>(v1::store::Bytes(value.begin(), value.end()));
        });
      },
      [&](std::size_t i, Read outcome) {
        if (!outcome) {
          failure = adapter_v1::from_v1_trc(std::move(outcome.error()));
          return false;
        }
        if (*outcome) out.emplace_back(ids[i], std::move(**outcome));
        return true;
      });
  if (failure) return std::unexpected(std::move(*failure));
  return out;
}

}  // namespace source_v1::keys
