#include "target_v1/counters.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <limits>

#include "adapter_v1/store_error.h"
#include "v1/common/storage/counter_ops.h"

namespace target_v1::counters {
namespace {

// The change kinds raised, in order; a kind listed twice is handled once.
constexpr std::array<uint8_t, 10> kRaisedChangeKinds = {0, 0, 2, 3, 4, 5, 6, 7, 8, 9};
constexpr uint8_t kMailboxCollection = 1;

}  // namespace

model::Result<int64_t> raise_counter(const v1::store::Store& store, v1::store::WriteBatch& batch,
                                     const v1::store::ValueKey& key, int64_t wanted) {
  auto read = store.get_counter(key);
  if (!read) return std::unexpected(adapter_v1::from_v1_store(std::move(read.error())));
  if (wanted > *read) {
    if (batch.account() != key.account_id) batch.with_account_id(key.account_id);
    const uint8_t collection = std::min<uint8_t>(key.collection, 15);
    if (batch.collection() != collection) batch.with_collection(collection);
    batch.with_document(key.document_id);
    v1::common::storage::add(batch, key.value_class, wanted - *read);
  }
  return *read;
}

model::Result<void> raise_counters(const v1::store::Store& store, uint32_t account_id,
                                   const model::AccountCounters& counters) {
  v1::store::WriteBatch batch;
  const auto change_value = static_cast<int64_t>(
      std::min<uint64_t>(counters.change_counter, static_cast<uint64_t>(std::numeric_limits<int64_t>::max())));
  std::bitset<256> handled;
  for (const uint8_t kind : kRaisedChangeKinds) {
    if (handled.test(kind)) continue;
    handled.set(kind);
    const v1::store::ValueKey key{account_id, 0, 0, v1::store::AccountCounter{kind}};
    if (auto raised = raise_counter(store, batch, key, change_value); !raised) {
      return std::unexpected(std::move(raised.error()));
    }
  }
  for (std::size_t c = 0; c < counters.collection_counters.size() && c < 14; ++c) {
    if (!counters.collection_counters[c]) continue;
    const v1::store::ValueKey key{account_id, static_cast<uint8_t>(c), 0, v1::store::CollectionCounter{}};
    if (auto raised = raise_counter(store, batch, key, *counters.collection_counters[c]); !raised) {
      return std::unexpected(std::move(raised.error()));
    }
  }
  for (const auto& [mailbox, uid] : counters.id_counters) {
    const v1::store::ValueKey key{account_id, kMailboxCollection, mailbox, v1::store::DocumentCounter{}};
    if (auto raised = raise_counter(store, batch, key, uid); !raised) return std::unexpected(std::move(raised.error()));
  }
  if (batch.op_count() == 0) return {};
  if (auto committed = store.commit(batch); !committed) {
    return std::unexpected(adapter_v1::from_v1_store(std::move(committed.error())));
  }
  return {};
}

}  // namespace target_v1::counters
