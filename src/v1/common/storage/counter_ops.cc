#include "v1/common/storage/counter_ops.h"

#include <limits>

namespace v1::common::storage {
namespace {

using namespace v1::store;

constexpr std::uint32_t kNoAccount = 0xFFFFFFFF;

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

void add(WriteBatch& batch, ValueClass cls, std::int64_t delta) { batch.add(std::move(cls), delta); }

}  // namespace v1::common::storage
