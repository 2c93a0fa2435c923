// Fuzz target: the keys of a version 1 store. Selector byte 0 (even):
// the key readers on the rest as one key (the offset of the fixed-width
// reads from the second byte). Odd: an in-memory store is filled with
// entries (subspace letter by index, key and value each with a 2-byte
// big-endian length) and the source reads account 1 through every reader
// that walks keys: accounts, registry objects and counters, the change log
// of every kind, changes of every collection, the counters, the pointers,
// the quota and the share notifications, and one page of every collection.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz/v1_fuzz_input.h"
#include "model/collection.h"
#include "model/log_kind.h"
#include "source_v1/objects.h"
#include "source_v1/principal.h"
#include "source_v1/source_v1.h"
#include "v1/store/ephemeral_store.h"
#include "v1/store/key_reader.h"
#include "v1/store/scan_callbacks.h"
#include "v1/store/store.h"
#include "v1/store/subspace.h"
#include "v1/store/write_batch.h"

namespace {

void read_one_key(fuzz_v1::FuzzInput& in) {
  const std::size_t offset = in.byte();
  const std::vector<uint8_t> key = in.rest_bytes();
  const v1::store::ByteView view(key);
  (void)v1::store::deserialize_be_u16(view, offset);
  (void)v1::store::deserialize_be_u32(view, offset);
  (void)v1::store::deserialize_be_u64(view, offset);
  (void)v1::store::registry::decode_object_key(view);
  (void)v1::store::document_id_of(view);
  source_v1::principal::ChangeTotals totals;
  const std::vector<uint8_t> counter{0, 0, 0, 0, 0, 0, 0, 5};
  (void)totals.add(view, v1::store::ByteView(counter));
  source_v1::principal::AccountCounterValues values;
  (void)source_v1::principal::fold_account_counter(1, view, v1::store::ByteView(counter), values);
  (void)source_v1::objects::scan_cursor_id(key);
}

void read_whole_store(fuzz_v1::FuzzInput& in) {
  auto backend = v1::store::EphemeralStore::create();
  v1::store::Store store(backend);
  constexpr std::string_view kSubspaces = v1::store::kSubspaces;
  for (int entries = 0; entries < 64; ++entries) {
    const uint8_t letter = in.byte();
    std::vector<uint8_t> key = in.part();
    std::vector<uint8_t> value = in.part();
    if (key.empty()) break;
    v1::store::WriteBatch batch;
    batch.set(v1::store::Raw{std::move(key), static_cast<uint8_t>(kSubspaces[letter % kSubspaces.size()])},
              std::move(value));
    (void)store.commit(batch);
  }

  source_v1::SourceV1 source(store);
  constexpr uint32_t kAccount = 1;
  (void)source.accounts();
  (void)source.registry_objects(4);
  (void)source.registry_kinds();
  (void)source.registry_id_counters();
  for (uint8_t kind : {0, 1, 2, 3, 4, 5, 6, 7, 8, 251, 252, 253, 254}) {
    (void)source.read_log(kAccount, static_cast<model::LogKind>(kind), 0, UINT64_MAX, 16);
  }
  for (uint8_t c = 0; c < model::COLLECTION_COUNT; ++c) {
    const auto collection = static_cast<model::Collection>(c);
    (void)source.changes_since(kAccount, collection, 0);
    (void)source.scan_records(kAccount, collection, std::nullopt, 8);
  }
  (void)source.change_counters(kAccount, 0);
  (void)source.account_counters(kAccount);
  (void)source.account_pointers(kAccount);
  (void)source.quota_usage(kAccount);
  (void)source.share_notifications(kAccount, std::nullopt, 16);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz_v1::FuzzInput in(data, size);
  if ((in.byte() & 1) == 0) {
    read_one_key(in);
  } else {
    read_whole_store(in);
  }
  return 0;
}
