#include "v1/store/ephemeral_store.h"

#include <limits>

#include "generic/store/saturating_add.h"
#include "platform/codec/fixed.h"
#include "v1/store/chunk_walk.h"
#include "v1/store/commit_counters.h"
#include "v1/store/index_key.h"
#include "v1/store/subspace.h"
#include "v1/store/value_key.h"

namespace v1::store {
namespace {

using generic::store::saturating_add;

// The location text that counter corruption carries in this back end.
constexpr std::string_view kCounterCheck = "vendor/v1/crates/store/src/backend/mod:197";

Result<int64_t> decode_counter(ByteView key, const Bytes* value) {
  if (value == nullptr) return 0;
  if (value->size() != 8) return std::unexpected(Error::corrupted_key(key, ByteView(*value), kCounterCheck));
  return platform::codec::decode_fixed_le<int64_t>(value->data());
}

Bytes encode_counter(int64_t v) {
  Bytes out;
  platform::codec::put_fixed_le(out, v);
  return out;
}

// Applies one chunk to private copies of the subspace maps it changes.
class ChunkWriter {
 public:
  ChunkWriter(generic::store::MemoryMaps::Edit& edit, const BatchChunk& chunk, AssignedIds& ids)
      : edit_(edit), chunk_(chunk), ids_(ids) {}

  Result<void> run();

 private:
  Result<int64_t> counter(ByteView key) const { return decode_counter(key, edit_.lookup(kSubspaceCounter, key)); }
  void store(uint8_t subspace, const Bytes& key, Bytes value) { edit_.change(subspace)[key] = std::move(value); }
  void erase(uint8_t subspace, ByteView key) {
    if (edit_.lookup(subspace, key) != nullptr) {
      auto& map = edit_.change(subspace);
      map.erase(map.find(key));
    }
  }

  Result<void> counters();
  Result<void> apply(const Operation& op);
  Bytes key_of(const ValueClass& cls) const {
    Bytes key;
    ValueKey::serialize(cls, key, sel_.account, sel_.collection, sel_.document, false);
    return key;
  }

  generic::store::MemoryMaps::Edit& edit_;
  const BatchChunk& chunk_;
  AssignedIds& ids_;
  ChunkSelectors sel_;
};

Result<void> ChunkWriter::counters() {
  if (chunk_.changed.empty() && chunk_.id_requests.empty() && chunk_.limited.empty()) return {};
  for (const QuotaUpdate& q : chunk_.limited) {
    const Bytes key = q.key.bytes();
    auto current = counter(key);
    if (!current) return std::unexpected(std::move(current.error()));
    if (saturating_add(*current, q.amount) > q.limit) return std::unexpected(quota_error(q, *current));
  }
  for (const ChangeIdRequest& c : chunk_.changed) {
    Bytes key;
    change_id_counter_key(c, key);
    auto current = counter(key);
    if (!current) return std::unexpected(std::move(current.error()));
    const int64_t next = saturating_add(*current, 1);
    store(kSubspaceCounter, key, encode_counter(next));
    ids_.change_ids.push_back(ChangeIdEntry{c.account_id, c.collection, static_cast<uint64_t>(next)});
  }
  for (const IdRequest& r : chunk_.id_requests) {
    Bytes key;
    id_request_counter_key(r, key);
    auto current = counter(key);
    if (!current) return std::unexpected(std::move(current.error()));
    const int64_t next = saturating_add(*current, r.count);
    store(kSubspaceCounter, key, encode_counter(next));
    ids_.assign_range(r.slot, r.count, static_cast<uint32_t>(next));
  }
  for (const QuotaUpdate& q : chunk_.limited) {
    const Bytes key = q.key.bytes();
    auto current = counter(key);
    if (!current) return std::unexpected(std::move(current.error()));
    const int64_t next = saturating_add(*current, q.amount);
    store(kSubspaceCounter, key, encode_counter(next));
    if (next > q.limit) return std::unexpected(quota_error(q, *current));
  }
  return {};
}

Result<void> ChunkWriter::apply(const Operation& operation) {
  auto selected = sel_.select(operation, chunk_, ids_);
  if (!selected) return std::unexpected(std::move(selected.error()));
  if (*selected) return {};
  if (const auto* as = std::get_if<OpAssertValue>(&operation)) {
    const Bytes* current = edit_.lookup(as->value_class.subspace(), key_of(as->value_class));
    const bool holds = current == nullptr ? as->assertion.kind == AssertValue::Kind::Absent
                                          : as->assertion.matches(*current);
    if (!holds) return std::unexpected(assert_value_failed());
  } else if (const auto* v = std::get_if<OpValue>(&operation)) {
    const uint8_t subspace = v->value_class.subspace();
    const Bytes key = key_of(v->value_class);
    auto bytes = materialize(v->op, ids_);
    if (!bytes) return std::unexpected(std::move(bytes.error()));
    if (*bytes) {
      store(subspace, key, std::move(**bytes));
    } else if (const auto* merge = std::get_if<OpMerge>(&v->op)) {
      const Bytes* current = edit_.lookup(subspace, key);
      auto result = merge->fn(current ? std::optional<ByteView>(*current) : std::nullopt, ids_);
      if (!result) return std::unexpected(std::move(result.error()));
      if (result->action == MergeResult::Action::Set) store(subspace, key, std::move(result->bytes));
      if (result->action == MergeResult::Action::Delete) erase(subspace, key);
    } else if (std::holds_alternative<OpClear>(v->op)) {
      erase(subspace, key);
    } else {
      const bool and_get = std::holds_alternative<OpAddAndGet>(v->op);
      const int64_t delta = and_get ? std::get<OpAddAndGet>(v->op).delta : std::get<OpAdd>(v->op).delta;
      auto current = decode_counter(key, edit_.lookup(subspace, key));
      if (!current) return std::unexpected(std::move(current.error()));
      const int64_t next = saturating_add(*current, delta);
      store(subspace, key, encode_counter(next));
      if (and_get) ids_.last_counter = next;
    }
  } else if (const auto* ix = std::get_if<OpIndex>(&operation)) {
    Bytes key;
    IndexKey{sel_.account, sel_.collection, ix->field, ix->value, sel_.document}.serialize(key);
    if (ix->set) {
      store(kSubspaceIndex, key, {});
    } else {
      erase(kSubspaceIndex, key);
    }
  } else if (const auto* log = std::get_if<OpLog>(&operation)) {
    LogEntry entry = log_entry(*log, sel_.account, ids_);
    store(kSubspaceLog, entry.key, std::move(entry.value));
  } else if (const auto* range = std::get_if<OpDeleteRange>(&operation)) {
    const auto* m = edit_.find(range->subspace);
    if (m != nullptr && key_less(range->from, range->to)) {
      auto first = m->lower_bound(ByteView(range->from));
      if (first != m->end() && key_less(first->first, range->to)) {
        auto& w = edit_.change(range->subspace);
        w.erase(w.lower_bound(ByteView(range->from)), w.lower_bound(ByteView(range->to)));
      }
    }
  }
  return {};
}

Result<void> ChunkWriter::run() {
  if (auto r = counters(); !r) return r;
  for (const Operation& op : chunk_.ops) {
    if (auto r = apply(op); !r) return r;
  }
  return {};
}

}  // namespace

Result<bool> EphemeralStore::get(uint8_t subspace, ByteView key, const ValueFn& found) {
  const auto map = maps_.snapshot(subspace);
  if (map == nullptr) return false;
  auto it = map->find(key);
  if (it == map->end()) return false;
  if (auto r = found(it->second); !r) return std::unexpected(std::move(r.error()));
  return true;
}

Result<bool> EphemeralStore::exists(uint8_t subspace, ByteView key) {
  const auto map = maps_.snapshot(subspace);
  return map != nullptr && map->contains(key);
}

Result<int64_t> EphemeralStore::get_counter(uint8_t subspace, ByteView key) {
  const auto map = maps_.snapshot(subspace);
  if (map == nullptr) return 0;
  auto it = map->find(key);
  return decode_counter(key, it == map->end() ? nullptr : &it->second);
}

Result<void> EphemeralStore::delete_range(uint8_t subspace, ByteView from, ByteView to) {
  maps_.delete_range(subspace, from, to);
  return {};
}

Result<void> EphemeralStore::iterate(const IterateParams& params, const ScanFn& fn) {
  // The snapshot is immutable, so callbacks may use the store.
  const auto map = maps_.snapshot(params.subspace);
  if (map == nullptr) return {};
  const std::size_t limit = params.limit.value_or(std::numeric_limits<std::size_t>::max());
  auto walked = generic::store::walk(*map, params.begin, params.end, params.ascending, limit,
                                     [&](const Bytes& key, const Bytes& value) -> Result<bool> {
                                       return fn(key, params.values ? ByteView(value) : ByteView());
                                     });
  if (!walked) return std::unexpected(std::move(walked.error()));
  return {};
}

Result<void> EphemeralStore::read_ranges(const std::vector<IterateParams>& ranges, const ScanFn& sink) const {
  if (ranges.empty()) return {};
  const auto map = maps_.snapshot(ranges.front().subspace);
  if (map == nullptr) return {};
  for (const IterateParams& range : ranges) {
    auto walked = generic::store::walk(*map, range.begin, range.end, true, std::numeric_limits<std::size_t>::max(),
                                       [&](const Bytes& key, const Bytes& value) { return sink(key, value); });
    if (!walked) return std::unexpected(std::move(walked.error()));
    if (!*walked) break;  // the sink stopped the read
  }
  return {};
}

Result<void> EphemeralStore::write(const BatchChunk& chunk, AssignedIds& ids) {
  generic::store::MemoryMaps::Edit edit(maps_);
  ChunkWriter writer(edit, chunk, ids);
  if (auto r = writer.run(); !r) return r;
  edit.publish();
  return {};
}

}  // namespace v1::store
