#include "v1/store/write_plan.h"

#include <algorithm>

#include "v1/store/index_key.h"
#include "v1/store/internal_error.h"
#include "v1/store/value_key.h"

namespace v1::store {
namespace {

// The walk state shared by both planners.
struct Walk {
  uint32_t account = 0;
  uint8_t collection = 0;
  uint32_t document = 0;
  bool new_document = false;

  const BatchChunk& chunk;
  AssignedIds& ids;

  void refresh_change_id() {
    if (chunk.change_id) {
      ids.change_id = *chunk.change_id;
    } else {
      ids.change_id = ids.change_id_of(account, change_log_collection(collection)).value_or(0);
    }
  }
};

bool needs_read(const Operation& op) {
  if (std::holds_alternative<OpAssertValue>(op)) return true;
  if (const auto* v = std::get_if<OpValue>(&op)) return std::holds_alternative<OpMerge>(v->op);
  return false;
}

const ValueClass& class_of(const Operation& op) {
  if (const auto* a = std::get_if<OpAssertValue>(&op)) return a->value_class;
  return std::get<OpValue>(op).value_class;
}

Bytes key_with_subspace(const ValueClass& cls, uint32_t a, uint8_t c, uint32_t d) {
  Bytes key;
  ValueKey::serialize(cls, key, a, c, d, true);
  return key;
}

bool depends_on_document(const ValueClass& cls, uint32_t a, uint8_t c) {
  return key_with_subspace(cls, a, c, 0) != key_with_subspace(cls, a, c, 0xFFFFFFFF);
}

bool is_absent_assertion(const Operation& op) {
  const auto* a = std::get_if<OpAssertValue>(&op);
  return a != nullptr && a->assertion.kind == AssertValue::Kind::Absent;
}

// Selectors update the walk; returns true when `op` was a selector.
// `resolve` decides whether assigned document references are looked up.
bool select(Walk& w, const Operation& op, bool resolve) {
  if (const auto* a = std::get_if<OpAccountId>(&op)) {
    w.account = a->account_id;
    w.refresh_change_id();
    return true;
  }
  if (const auto* c = std::get_if<OpCollection>(&op)) {
    w.collection = c->collection;
    w.refresh_change_id();
    return true;
  }
  if (const auto* d = std::get_if<OpDocumentId>(&op)) {
    w.new_document = !d->document.is_literal();
    if (d->document.is_literal()) {
      w.document = d->document.value;
    } else if (resolve) {
      if (d->document.value >= w.ids.ids.size()) unreachable("assigned document slot out of range");
      w.document = w.ids.ids[d->document.value];
    }
    return true;
  }
  return false;
}

}  // namespace

bool skip_rule_holds(std::span<const Operation> ops, std::size_t position, const ValueClass& cls, uint32_t account,
                     uint8_t collection, uint32_t document) {
  const uint8_t subspace = cls.subspace();
  if (subspace == 'b' || subspace == 'i') return false;
  if (!depends_on_document(cls, account, collection)) return false;
  const Bytes key = key_with_subspace(cls, account, collection, document);
  for (std::size_t i = position + 1; i < ops.size(); ++i) {
    const Operation& op = ops[i];
    if (std::holds_alternative<OpAccountId>(op) || std::holds_alternative<OpCollection>(op) ||
        std::holds_alternative<OpDocumentId>(op)) {
      return false;
    }
    const bool is_value = std::holds_alternative<OpValue>(op);
    if (!is_value && !std::holds_alternative<OpAssertValue>(op)) continue;
    if (key_with_subspace(class_of(op), account, collection, document) != key) continue;
    if (!is_value) return false;
    const ValueOp& v = std::get<OpValue>(op).op;
    return std::holds_alternative<OpSet>(v) || std::holds_alternative<OpSetPatched>(v) ||
           std::holds_alternative<OpSetAtCommit>(v);
  }
  return false;
}

namespace mysql {

bool ReadPlan::needs_reads() const {
  return std::any_of(entries.begin(), entries.end(), [](const ReadPlanEntry& e) { return e.must_read; });
}

ReadPlan plan_reads(const BatchChunk& chunk, AssignedIds& ids, Bytes& key_buffer, bool forbid_skip) {
  ReadPlan plan;
  Walk w{0, 0, 0, false, chunk, ids};
  for (std::size_t i = 0; i < chunk.ops.size(); ++i) {
    const Operation& op = chunk.ops[i];
    if (select(w, op, true) || !needs_read(op)) continue;
    const ValueClass& cls = class_of(op);
    key_buffer.clear();
    ValueKey::serialize(cls, key_buffer, w.account, w.collection, w.document, true);
    bool must_read = true;
    if (!forbid_skip && is_absent_assertion(op) && w.new_document) {
      must_read = !skip_rule_holds(chunk.ops, i, cls, w.account, w.collection, w.document);
    }
    ReadPlanEntry e;
    e.begin = plan.keys.size();
    plan.keys.insert(plan.keys.end(), key_buffer.begin(), key_buffer.end());
    e.end = plan.keys.size();
    e.position = i;
    e.must_read = must_read;
    e.subspace = cls.subspace();
    plan.entries.push_back(e);
  }
  std::sort(plan.entries.begin(), plan.entries.end(),
            [&](const ReadPlanEntry& a, const ReadPlanEntry& b) { return key_less(plan.key(a), plan.key(b)); });
  std::vector<ReadPlanEntry> merged;
  for (const auto& e : plan.entries) {
    if (!merged.empty() && std::ranges::equal(plan.key(merged.back()), plan.key(e))) {
      merged.back().must_read = merged.back().must_read || e.must_read;
      merged.back().position = std::max(merged.back().position, e.position);
    } else {
      merged.push_back(e);
    }
  }
  plan.entries = std::move(merged);
  return plan;
}

Bytes serialize_index_key(uint32_t account_id, uint8_t collection, uint8_t field, ByteView value,
                          uint32_t document_id, bool with_subspace) {
  Bytes out;
  out.reserve(value.size() + 11);
  if (with_subspace) out.push_back('i');
  IndexKey{account_id, collection, field, value, document_id}.serialize(out);
  return out;
}

}  // namespace mysql

namespace postgres {
namespace {

void add_key(WriterState& state, const Bytes& key) {
  std::string k(key.begin(), key.end());
  if (state.planned.contains(k)) return;
  state.planned.emplace(std::move(k), state.slots.size());
  state.slots.emplace_back(ReadPending{});
  state.planned_keys.push_back(key);
}

}  // namespace

std::size_t plan_reads(WriterState& state, const BatchChunk& chunk, AssignedIds& ids, Bytes& key_buffer, int mode) {
  Walk w{0, 0, 0, false, chunk, ids};
  std::size_t deferred = 0;
  std::size_t next_skip = 0;
  for (std::size_t i = 0; i < chunk.ops.size(); ++i) {
    const Operation& op = chunk.ops[i];
    if (select(w, op, mode == 2) || !needs_read(op)) continue;
    const ValueClass& cls = class_of(op);
    if (mode == 2) {
      if (!w.new_document) continue;
      if (next_skip < state.skip_list.size() && state.skip_list[next_skip] == i) {
        ++next_skip;
        continue;
      }
    } else if (w.new_document) {
      if (!depends_on_document(cls, w.account, w.collection)) {
        // planned below with any document id
      } else if (mode == 0 && is_absent_assertion(op) &&
                 skip_rule_holds(chunk.ops, i, cls, w.account, w.collection, w.document)) {
        state.skip_list.push_back(i);
        continue;
      } else {
        ++deferred;
        continue;
      }
    }
    key_buffer.clear();
    ValueKey::serialize(cls, key_buffer, w.account, w.collection, w.document, true);
    add_key(state, key_buffer);
  }
  return deferred;
}

Result<std::optional<Bytes>> current_value(const std::vector<ReadSlot>& slots, std::size_t slot,
                                           const std::vector<std::optional<Bytes>>& written) {
  if (slot >= slots.size()) unreachable("read slot out of range");
  const ReadSlot& s = slots[slot];
  if (std::holds_alternative<ReadAbsent>(s)) return std::optional<Bytes>();
  if (const auto* row = std::get_if<ReadRow>(&s)) {
    if (row->row.empty()) {
      return std::unexpected(Error(trc::StoreEvent::PostgresqlError).reason("row has no value column"));
    }
    if (const auto* bytes = std::get_if<Bytes>(&row->row.back())) return std::optional<Bytes>(*bytes);
    return std::unexpected(Error(trc::StoreEvent::PostgresqlError).reason("value column is not a byte string"));
  }
  if (const auto* earlier = std::get_if<EarlierWrite>(&s)) {
    if (earlier->position < written.size()) return written[earlier->position];
    return std::optional<Bytes>();
  }
  return std::unexpected(unexpected_error("Merge or assert key was not read", TW_TRC_LOCATION));
}

void push_key_statement(std::vector<Statement>& statements, Bytes& params,
                        std::vector<std::pair<std::size_t, std::size_t>>& key_ranges, KindTable& kinds,
                        uint8_t subspace, ByteView key) {
  auto kind_of = [&](uint8_t code) {
    const std::pair<uint8_t, uint8_t> pair{subspace, code};
    auto it = std::find(kinds.begin(), kinds.end(), pair);
    if (it != kinds.end()) return static_cast<std::size_t>(it - kinds.begin());
    kinds.push_back(pair);
    return kinds.size() - 1;
  };
  const std::size_t begin = params.size();
  params.insert(params.end(), key.begin() + (key.empty() ? 0 : 1), key.end());
  const std::pair<std::size_t, std::size_t> range{begin, params.size()};

  if (!statements.empty()) {
    Statement& last = statements.back();
    if (last.multi && kinds[last.kind] == std::make_pair(subspace, kMultiKey) && last.end - last.begin < 1000) {
      key_ranges.push_back(range);
      last.end = key_ranges.size();
      return;
    }
  }
  const std::size_t single = kind_of(kSingleKey);
  statements.push_back(Statement{false, single, range.first, range.second});
  if (statements.size() < 16) return;
  const auto tail = statements.end() - 16;
  if (!std::all_of(tail, statements.end(), [&](const Statement& s) { return !s.multi && s.kind == single; })) return;
  const std::size_t first = key_ranges.size();
  for (auto it = tail; it != statements.end(); ++it) key_ranges.emplace_back(it->begin, it->end);
  statements.erase(tail, statements.end());
  statements.push_back(Statement{true, kind_of(kMultiKey), first, key_ranges.size()});
}

}  // namespace postgres
}  // namespace v1::store
