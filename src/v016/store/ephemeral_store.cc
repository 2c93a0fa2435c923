#include "v016/store/ephemeral_store.h"

#include <mutex>
#include <vector>

#include "generic/store/saturating_add.h"
#include "platform/codec/fixed.h"
#include "v016/store/change_log.h"
#include "v1/trc/location.h"

namespace v016::store {
namespace {

using platform::codec::decode_fixed_le;
using v016::trc::StoreEvent;

Result<int64_t> read_counter(ByteView key, ByteView value, std::string_view location) {
  if (value.size() != 8) return std::unexpected(Error::corrupted_key(key, value, location));
  return static_cast<int64_t>(decode_fixed_le<uint64_t>(value.data()));
}

Bytes encode_counter(int64_t v) {
  Bytes out;
  platform::codec::put_u64_le(out, static_cast<uint64_t>(v));
  return out;
}

}  // namespace

const EphemeralStore::Map* EphemeralStore::find(uint8_t subspace) const {
  auto it = maps_.find(subspace);
  return it == maps_.end() ? nullptr : &it->second;
}

bool EphemeralStore::has_subspace(uint8_t subspace) const {
  std::shared_lock lock(mutex_);
  return find(subspace) != nullptr;
}

Result<bool> EphemeralStore::get_value(uint8_t subspace, ByteView key, const ValueReader& reader) {
  std::shared_lock lock(mutex_);
  const Map* map = find(subspace);
  if (!map) return false;
  auto it = map->find(key);
  if (it == map->end()) return false;
  if (auto r = reader(it->second); !r) return std::unexpected(std::move(r.error()));
  return true;
}

Result<bool> EphemeralStore::exists(uint8_t subspace, ByteView key) {
  std::shared_lock lock(mutex_);
  const Map* map = find(subspace);
  return map && map->contains(key);
}

Result<int64_t> EphemeralStore::get_counter(uint8_t subspace, ByteView key) {
  std::shared_lock lock(mutex_);
  const Map* map = find(subspace);
  if (!map) return 0;
  auto it = map->find(key);
  if (it == map->end()) return 0;
  return read_counter(key, it->second, TW_TRC_LOCATION);
}

Result<void> EphemeralStore::delete_range(uint8_t subspace, ByteView lower, ByteView upper) {
  std::unique_lock lock(mutex_);
  auto found = maps_.find(subspace);
  if (found == maps_.end() || !key_less(lower, upper)) return {};
  Map& map = found->second;
  map.erase(map.lower_bound(lower), map.lower_bound(upper));
  return {};
}

Result<void> EphemeralStore::iterate(const ScanRange& range, const IterateCallback& callback) {
  std::shared_lock lock(mutex_);
  const Map* map = find(range.subspace);
  if (!map || key_less(range.end, range.begin)) return {};
  const auto from = map->lower_bound(range.begin);
  const auto to = map->upper_bound(range.end);
  const std::size_t max = range.first ? 1 : range.limit.value_or(SIZE_MAX);
  std::size_t delivered = 0;
  auto visit = [&](const Map::value_type& entry) -> Result<bool> {
    ++delivered;
    auto answer = callback(entry.first, entry.second);
    if (!answer) return answer;
    return *answer && delivered < max;
  };
  if (max == 0) return {};
  if (range.ascending) {
    for (auto it = from; it != to; ++it) {
      auto go_on = visit(*it);
      if (!go_on) return std::unexpected(std::move(go_on.error()));
      if (!*go_on) break;
    }
  } else {
    for (auto it = std::make_reverse_iterator(to); it != std::make_reverse_iterator(from); ++it) {
      auto go_on = visit(*it);
      if (!go_on) return std::unexpected(std::move(go_on.error()));
      if (!*go_on) break;
    }
  }
  return {};
}

// The state of one write: the selectors, the change ids and the ids
// assigned so far.
struct EphemeralStore::Writer {
  EphemeralStore& store;
  bool has_changes;
  CommittedIds ids;
  uint32_t account = 0xFFFFFFFF;
  uint8_t collection = 0xFF;
  uint32_t document = 0xFFFFFFFF;
  uint64_t log_change_id = 0;

  Map& map(uint8_t subspace) { return store.maps_[subspace]; }

  Result<void> assign_change_ids(std::span<const uint32_t> changed) {
    if (changed.empty()) return {};
    Map& counters = map('n');
    for (uint32_t acc : changed) {
      Bytes key;
      platform::codec::put_u32_be(key, acc);
      int64_t current = 0;
      if (auto it = counters.find(key); it != counters.end()) {
        auto value = read_counter(key, it->second, TW_TRC_LOCATION);
        if (!value) return std::unexpected(std::move(value.error()));
        current = *value;
      }
      const int64_t next = generic::store::saturating_add(current, 1);
      counters[key] = encode_counter(next);
      ids.ids.emplace_back(CommittedIds::ChangeId{static_cast<uint64_t>(next), acc});
    }
    return {};
  }

  Result<void> apply(const Operation& op) {
    if (const auto* a = std::get_if<Operation::AccountId>(&op.v)) {
      account = a->account_id;
      if (has_changes) {
        auto id = ids.change_id(account);
        if (!id) return std::unexpected(std::move(id.error()));
        ids.current_change_id = *id;
        log_change_id = *id;
      }
    } else if (const auto* c = std::get_if<Operation::Collection>(&op.v)) {
      collection = c->collection;
    } else if (const auto* d = std::get_if<Operation::DocumentId>(&op.v)) {
      document = d->document_id;
    } else if (const auto* as = std::get_if<Operation::AssertValue>(&op.v)) {
      const uint8_t subspace = as->cls.subspace(collection);
      const Bytes key = ValueKey::serialize_key(as->cls, account, collection, document);
      std::optional<ByteView> current;
      if (const Map* m = store.find(subspace)) {
        if (auto it = m->find(key); it != m->end()) current = ByteView(it->second);
      }
      if (!as->condition.matches(current)) return std::unexpected(Error(StoreEvent::AssertValueFailed));
    } else if (const auto* v = std::get_if<Operation::Value>(&op.v)) {
      return apply_value(*v);
    } else if (const auto* i = std::get_if<Operation::Index>(&op.v)) {
      Bytes key = index_key(account, collection, i->field, i->key, document);
      if (i->set) {
        map('i')[std::move(key)] = Bytes{};
      } else {
        map('i').erase(key);
      }
    } else {
      const auto& log = std::get<Operation::Log>(op.v);
      map('l')[ChangeLogKey::serialize(log_change_id, account, log.collection)] = log.value;
    }
    return {};
  }

  Result<void> apply_value(const Operation::Value& op) {
    const uint8_t subspace = op.cls.subspace(collection);
    Bytes key = ValueKey::serialize_key(op.cls, account, collection, document);
    Map& m = map(subspace);
    const ValueChange& change = op.change;
    if (const auto* set = std::get_if<ValueChange::Set>(&change.v)) {
      m[std::move(key)] = subspace == 'b' ? Bytes{} : set->value;
    } else if (const auto* f = std::get_if<ValueChange::SetAtCommit>(&change.v)) {
      auto bytes = f->fn(ids.current_change_id, ids);
      if (!bytes) return std::unexpected(std::move(bytes.error()));
      m[std::move(key)] = std::move(*bytes);
    } else if (const auto* merge = std::get_if<ValueChange::Merge>(&change.v)) {
      auto it = m.find(key);
      std::optional<ByteView> current;
      if (it != m.end()) current = ByteView(it->second);
      auto result = merge->fn(ids, current);
      if (!result) return std::unexpected(std::move(result.error()));
      switch (result->kind) {
        case MergeResult::Kind::Update:
          m[std::move(key)] = std::move(result->bytes);
          break;
        case MergeResult::Kind::Skip:
          break;
        case MergeResult::Kind::Delete:
          if (it != m.end()) m.erase(it);
          break;
      }
    } else if (std::holds_alternative<ValueChange::AddCounter>(change.v) ||
               std::holds_alternative<ValueChange::AddAndGetCounter>(change.v)) {
      const auto* add = std::get_if<ValueChange::AddCounter>(&change.v);
      const int64_t amount = add ? add->amount : std::get<ValueChange::AddAndGetCounter>(change.v).amount;
      auto it = m.find(key);
      int64_t current = 0;
      if (it != m.end()) {
        auto value = read_counter(key, it->second, TW_TRC_LOCATION);
        if (!value) return std::unexpected(std::move(value.error()));
        current = *value;
      }
      const int64_t sum = generic::store::saturating_add(current, amount);
      m[std::move(key)] = encode_counter(sum);
      if (!add) ids.ids.emplace_back(CommittedIds::CounterValue{sum});
    } else {
      m.erase(key);
    }
    return {};
  }
};

Result<CommittedIds> EphemeralStore::write(std::span<const uint32_t> changed_accounts, std::span<const Operation> ops) {
  std::unique_lock lock(mutex_);
  Writer w{*this, !changed_accounts.empty(), {}};
  if (auto r = w.assign_change_ids(changed_accounts); !r) return std::unexpected(std::move(r.error()));
  for (const Operation& op : ops) {
    if (auto r = w.apply(op); !r) return std::unexpected(std::move(r.error()));
  }
  return std::move(w.ids);
}

}  // namespace v016::store
