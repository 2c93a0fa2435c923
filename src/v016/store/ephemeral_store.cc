#include "v016/store/ephemeral_store.h"

#include <vector>

#include "generic/trc/location.h"
#include "generic/store/saturating_add.h"
#include "platform/codec/fixed.h"
#include "platform/try.h"
#include "v016/store/change_log.h"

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

namespace {
constexpr uint8_t kBlobSubspace = 't';
}  // namespace

std::optional<Bytes> EphemeralStore::get_blob(ByteView key) const {
  const generic::store::MemoryMaps::Read read(maps_);
  const Map* map = read.find(kBlobSubspace);
  if (!map) return std::nullopt;
  auto it = map->find(key);
  if (it == map->end()) return std::nullopt;
  return it->second;
}

void EphemeralStore::put_blob(ByteView key, ByteView bytes) {
  generic::store::MemoryMaps::Edit edit(maps_);
  edit.change(kBlobSubspace).insert_or_assign(Bytes(key.begin(), key.end()), Bytes(bytes.begin(), bytes.end()));
  edit.publish();
}

bool EphemeralStore::delete_blob(ByteView key) {
  generic::store::MemoryMaps::Edit edit(maps_);
  const Map* map = edit.find(kBlobSubspace);
  if (map && map->find(key) != map->end()) {
    Map& changed = edit.change(kBlobSubspace);
    changed.erase(changed.find(key));
    edit.publish();
  }
  return true;
}

bool EphemeralStore::has_subspace(uint8_t subspace) const { return maps_.snapshot(subspace) != nullptr; }

Result<bool> EphemeralStore::get_value(uint8_t subspace, ByteView key, const ValueReader& reader) {
  const generic::store::MemoryMaps::Read read(maps_);
  const Map* map = read.find(subspace);
  if (!map) return false;
  auto it = map->find(key);
  if (it == map->end()) return false;
  if (auto r = reader(it->second); !r) return std::unexpected(std::move(r.error()));
  return true;
}

Result<bool> EphemeralStore::exists(uint8_t subspace, ByteView key) {
  const generic::store::MemoryMaps::Read read(maps_);
  const Map* map = read.find(subspace);
  return map && map->contains(key);
}

Result<int64_t> EphemeralStore::get_counter(uint8_t subspace, ByteView key) {
  const generic::store::MemoryMaps::Read read(maps_);
  const Map* map = read.find(subspace);
  if (!map) return 0;
  auto it = map->find(key);
  if (it == map->end()) return 0;
  return read_counter(key, it->second, TW_TRC_LOCATION);
}

Result<void> EphemeralStore::delete_range(uint8_t subspace, ByteView lower, ByteView upper) {
  maps_.delete_range(subspace, lower, upper);
  return {};
}

Result<void> EphemeralStore::iterate(const ScanRange& range, const IterateCallback& callback) {
  const generic::store::MemoryMaps::Read read(maps_);
  const Map* map = read.find(range.subspace);
  if (!map) return {};
  const std::size_t max = range.first ? 1 : range.limit.value_or(SIZE_MAX);
  auto walked = generic::store::walk(*map, range.begin, range.end, range.ascending, max,
                                     [&](const Bytes& key, const Bytes& value) { return callback(key, value); });
  if (!walked) return std::unexpected(std::move(walked.error()));
  return {};
}

// The state of one write: the selectors, the change ids and the ids
// assigned so far.
struct EphemeralStore::Writer {
  generic::store::MemoryMaps::Edit& edit;
  bool has_changes;
  CommittedIds ids;
  uint32_t account = 0xFFFFFFFF;
  uint8_t collection = 0xFF;
  uint32_t document = 0xFFFFFFFF;
  uint64_t log_change_id = 0;

  Map& map(uint8_t subspace) { return edit.change(subspace); }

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
      if (const Bytes* stored = edit.lookup(subspace, key)) current = ByteView(*stored);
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
  generic::store::MemoryMaps::Edit edit(maps_);
  Writer w{edit, !changed_accounts.empty(), {}};
  // No rollback: what was applied before a failure is published with it.
  auto applied = [&]() -> Result<void> {
    TW_CHECK(w.assign_change_ids(changed_accounts));
    for (const Operation& op : ops) TW_CHECK(w.apply(op));
    return {};
  }();
  edit.publish();
  if (!applied) return std::unexpected(std::move(applied.error()));
  return std::move(w.ids);
}

}  // namespace v016::store
