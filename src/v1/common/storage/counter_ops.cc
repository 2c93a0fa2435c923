#include "v1/common/storage/counter_ops.h"

#include <limits>

namespace v1::common::storage {
namespace {

using namespace v1::store;

constexpr std::uint32_t kNoAccount = 0xFFFFFFFF;

std::int64_t saturating_add(std::int64_t a, std::int64_t b) {
  std::int64_t out;
  if (__builtin_add_overflow(a, b, &out))
    return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
  return out;
}

}  // namespace

std::optional<CounterKey> counter_identity(const WriteBatch& batch, const ValueClass& cls) {
  const std::uint32_t account = batch.account().value_or(kNoAccount);
  if (cls.get_if<QuotaUsed>()) return CounterKey::account(account);
  if (const auto* u = cls.get_if<UsageByKind>()) return CounterKey::account(account, u->kind);
  if (const auto* t = cls.get_if<TenantQuotaUsed>()) return CounterKey::tenant(t->tenant_id);
  if (const auto* q = cls.get_if<QueueClass>()) {
    if (const auto* c = std::get_if<QueueQuotaCount>(q)) return CounterKey::queue(false, c->key);
    if (const auto* s = std::get_if<QueueQuotaSize>(q)) return CounterKey::queue(true, s->key);
  }
  return std::nullopt;
}

void clear(WriteBatch& batch, ValueClass cls) {
  if (auto key = counter_identity(batch, cls)) {
    PendingCounter& pending = batch.counter(*key);
    pending.delta = 0;
    if (!pending.clear) {
      pending.clear = true;
      batch.count(cls.serialized_size(), 1);
    }
    return;
  }
  batch.clear(std::move(cls));
}

void add(WriteBatch& batch, ValueClass cls, std::int64_t delta) {
  if (auto key = counter_identity(batch, cls)) {
    PendingCounter& pending = batch.counter(*key);
    const bool first = pending.delta == 0;
    pending.delta = saturating_add(pending.delta, delta);
    if (first) batch.count(cls.serialized_size() + 8, 1);
    return;
  }
  batch.push_value(std::move(cls), OpAdd{delta}, 8);
}

}  // namespace v1::common::storage
