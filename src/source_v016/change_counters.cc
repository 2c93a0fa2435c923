#include "source_v016/change_counters.h"

#include "adapter_v016/store_error.h"
#include "platform/codec/fixed.h"
#include "rt/task_set.h"
#include "source_v016/store_access.h"

namespace source_v016 {
namespace {

using v016::store::ByteView;
using v016::store::Bytes;
using v016::store::IterateParams;
using v016::store::Result;
using v016::store::StoreKind;
using v016::store::ValueClass;
using v016::store::ValueKey;

uint64_t not_negative(int64_t v) { return v < 0 ? 0 : static_cast<uint64_t>(v); }

// Fills in the counters of `entries` with one read task per account, at most
// kCounterReadsInFlight running at a time; results land by position, in
// whatever order the tasks finish.
model::Result<void> read_counters(const v016::store::Store& store, std::vector<std::pair<uint32_t, uint64_t>>& entries) {
  rt::TaskSet<ChangeCounterOutput> tasks;
  auto collect = [&](rt::TaskSet<ChangeCounterOutput>::Result done) -> model::Result<void> {
    if (!done) return std::unexpected(model::Error(model::ErrorClass::Transient, done.error().text()));
    if (!done->counter) return std::unexpected(std::move(done->counter.error()));
    entries[done->position].second = *done->counter;
    return {};
  };
  for (std::size_t position = 0; position < entries.size(); ++position) {
    if (tasks.size() >= kCounterReadsInFlight) {
      // A failure returns here; the set's destruction cancels the others.
      if (auto r = collect(std::move(*tasks.join_next())); !r) return r;
    }
    tasks.spawn([store, position, account = entries[position].first] {
      return change_counter_task(store, position, account);
    });
  }
  while (auto done = tasks.join_next()) {
    if (auto r = collect(std::move(*done)); !r) return r;
  }
  return {};
}

}  // namespace

model::Result<uint64_t> account_change_counter(const v016::store::Store& store, uint32_t account_id) {
  auto value = store.get_counter(ValueKey{account_id, 0, 0, ValueClass::ChangeIdCounter{}});
  if (!value) return std::unexpected(adapter_v016::into_model_error(std::move(value.error())));
  return not_negative(*value);
}

ChangeCounterOutput change_counter_task(v016::store::Store store, uint64_t position, uint32_t account_id) {
  return ChangeCounterOutput{position, account_change_counter(store, account_id)};
}

model::Result<std::vector<std::pair<uint32_t, uint64_t>>> account_change_counters(const v016::store::Store& store) {
  const bool read_values = store.kind() == StoreKind::RocksDb;
  bool invalid_value = false;
  std::vector<std::pair<uint32_t, uint64_t>> entries;
  IterateParams scan = IterateParams::range(ValueKey{0, 0, 0, ValueClass::Any{'n', Bytes{0x00}}},
                                            ValueKey{0, 0, 0, ValueClass::Any{'n', Bytes(16, 0xFF)}});
  scan.values = read_values;
  auto scanned = store.iterate(scan, [&](ByteView key, ByteView value) -> Result<bool> {
    if (key.size() != 4) return true;
    const uint32_t account = platform::codec::decode_fixed_be<uint32_t>(key.data());
    uint64_t counter = 0;
    if (read_values) {
      if (value.size() < 8) {
        invalid_value = true;
        return false;
      }
      counter = not_negative(platform::codec::decode_fixed_le<int64_t>(value.data()));
    }
    entries.emplace_back(account, counter);
    return true;
  });
  if (!scanned) return std::unexpected(adapter_v016::into_model_error(std::move(scanned.error())));
  if (invalid_value) return std::unexpected(model::Error::fatal("invalid change counter value"));
  if (!read_values) {
    if (auto read = read_counters(store, entries); !read) return std::unexpected(std::move(read.error()));
  }
  return entries;
}

}  // namespace source_v016
