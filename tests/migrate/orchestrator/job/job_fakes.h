// Fakes for the account job tests: a source that pages through its
// documents and reads change logs, and a target that records the objects
// written and can refuse batches.
#pragma once

#include <functional>
#include <map>
#include <variant>

#include "migrate/orchestrator/fakes.h"
#include "migrate/orchestrator/job/account_job.h"

namespace tw::testing {

class JobSource : public FakeSource {
 public:
  // Per account: the change counter every collection and log reports.
  std::map<uint32_t, uint64_t> counters;

  model::Result<model::ChangeCounters> change_counters(uint32_t account, uint64_t counter) override {
    model::ChangeCounters out{};
    auto it = counters.find(account);
    out.fill(it == counters.end() ? counter : it->second);
    return out;
  }
  // Per (account, log kind): the change-log rows, ascending by change id.
  std::map<std::pair<uint32_t, model::LogKind>, std::vector<model::LogRow>> logs;
  // The id counts of every read_objects call.
  std::vector<std::size_t> read_sizes;
  model::AccountCounters account_counter_values;
  // Per (account, collection): the changes answered by changes_since; a
  // collection not listed answers no change, an entry of none a truncated log.
  std::map<std::pair<uint32_t, model::Collection>, std::optional<model::CollectionChanges>> changes;

  model::Result<std::optional<model::CollectionChanges>> changes_since(uint32_t account, model::Collection c,
                                                                       uint64_t) override {
    std::lock_guard lock(mutex);
    auto it = changes.find({account, c});
    if (it == changes.end()) return std::optional<model::CollectionChanges>(model::CollectionChanges{});
    return it->second;
  }
  std::optional<model::AccountPointers> pointers;
  std::vector<model::ShareNotificationRow> shares;

  model::Result<std::vector<model::ShareNotificationRow>> share_notifications(uint32_t, std::optional<uint64_t> after,
                                                                             uint32_t limit) override {
    std::lock_guard lock(mutex);
    std::vector<model::ShareNotificationRow> out;
    for (const auto& r : shares)
      if ((!after || r.change_id > *after) && out.size() < std::max<uint32_t>(limit, 1)) out.push_back(r);
    return out;
  }

  model::Result<model::AccountPointers> account_pointers(uint32_t account) override {
    if (pointers) return *pointers;
    return FakeSource::account_pointers(account);
  }
  // Per document id: the blob the object refers to.
  std::map<uint32_t, model::BlobHash> blob_of;
  // File nodes: the folders (no content) and each node's parent.
  std::set<uint32_t> folders;
  std::map<uint32_t, uint32_t> parent_of;

  // Fills in what the source adapter would: blob, parent and content.
  void describe(model::SourceObject& o) const {
    o.has_content = !folders.contains(o.document_id);
    if (auto it = parent_of.find(o.document_id); it != parent_of.end()) o.parent_id = it->second;
    if (auto it = blob_of.find(o.document_id); it != blob_of.end()) {
      o.blob = it->second;
      o.blob_size = 3;
    }
  }
  // A batch of these documents as this source would decode them.
  model::ObjectBatch batch(model::Collection c, const std::vector<uint32_t>& ids) const {
    model::ObjectBatch out{c, {}};
    for (uint32_t id : ids) {
      out.objects.emplace_back(id, false);
      describe(out.objects.back());
    }
    return out;
  }
  // Answers a file identity check; none passes.
  std::optional<model::Error> sqlite_changed;
  int sqlite_checks = 0;
  model::Result<void> check_sqlite_unchanged() override {
    std::lock_guard lock(mutex);
    ++sqlite_checks;
    if (sqlite_changed) return std::unexpected(*sqlite_changed);
    return {};
  }
  // Answers rows past the asked bound too (a misbehaving source).
  bool ignore_bound = false;

  model::Result<std::vector<model::LogRow>> read_log(uint32_t account, model::LogKind kind, uint64_t after,
                                                     uint64_t bound, uint32_t limit) override {
    std::lock_guard lock(mutex);
    std::vector<model::LogRow> out;
    for (const auto& row : logs[{account, kind}])
      if (row.change_id > after && (ignore_bound || row.change_id <= bound) && out.size() < limit) out.push_back(row);
    return out;
  }
  model::Result<model::ReadObjects> read_objects(uint32_t account, model::Collection c,
                                                 const std::vector<uint32_t>& ids) override {
    {
      std::lock_guard lock(mutex);
      read_sizes.push_back(ids.size());
    }
    auto read = FakeSource::read_objects(account, c, ids);
    if (read)
      for (auto& o : read->batch.objects) describe(o);
    return read;
  }
  model::Result<model::AccountCounters> account_counters(uint32_t account) override {
    if (auto r = FakeSource::account_counters(account); !r) return r;
    return account_counter_values;
  }
  model::Result<model::ScanPage> scan_records(uint32_t account, model::Collection c,
                                              std::optional<std::vector<uint8_t>> after, uint32_t limit) override {
    uint32_t from = 0;
    if (after) from = (uint32_t((*after)[0]) << 24) | (uint32_t((*after)[1]) << 16) | (uint32_t((*after)[2]) << 8) | (*after)[3];
    model::ScanPage page;
    page.batch.collection = c;
    uint32_t listed = 0;
    std::lock_guard lock(mutex);
    const auto& held = documents[{account, c}];
    for (auto it = after ? held.upper_bound(from) : held.begin(); it != held.end() && listed < limit; ++it, ++listed) {
      if (undecodable.contains(*it)) {
        model::ReportItem item;
        item.message = "cannot read the v0.16 object: broken";
        item.object = model::ReportObject::document(c, *it);
        item.severity = model::Severity::Error;
        page.items.push_back(item);
      } else {
        page.batch.objects.push_back(model::SourceObject{*it, false});
        describe(page.batch.objects.back());
      }
      const uint32_t id = *it;
      page.next = std::vector<uint8_t>{uint8_t(id >> 24), uint8_t(id >> 16), uint8_t(id >> 8), uint8_t(id)};
    }
    return page;
  }
};

class JobTarget : public FakeTarget {
 public:
  // Per write: the ids and the write mode, and beside it the collection.
  std::vector<std::pair<std::vector<uint32_t>, uint8_t>> writes;
  std::vector<model::Collection> write_collections;
  // Answers an error for a batch of these ids, or nothing.
  std::function<std::optional<model::Error>(const std::vector<uint32_t>&)> refuse;
  std::function<void(const std::vector<uint32_t>&)> after_write;
  int raise_calls = 0;
  std::vector<std::vector<uint32_t>> deletes;
  std::vector<model::AccountPointers> pointer_writes;
  std::map<uint64_t, std::vector<uint8_t>> share_rows;
  int share_writes = 0;

  model::Result<void> write_share_notifications(uint32_t, const std::vector<model::ShareNotificationRow>& rows) override {
    std::lock_guard lock(mutex);
    ++share_writes;
    for (const auto& r : rows) share_rows[r.change_id] = r.value;
    return {};
  }
  model::Result<void> retain_share_notifications(uint32_t, const std::vector<uint64_t>& keep) override {
    std::lock_guard lock(mutex);
    std::erase_if(share_rows, [&](const auto& kv) { return !std::binary_search(keep.begin(), keep.end(), kv.first); });
    return {};
  }

  model::Result<std::vector<model::ReportItem>> write_pointers(uint32_t, const model::AccountPointers& p) override {
    std::lock_guard lock(mutex);
    pointer_writes.push_back(p);
    return std::vector<model::ReportItem>{};
  }

  model::Result<void> delete_objects(uint32_t account, model::Collection c, const std::vector<uint32_t>& ids) override {
    std::lock_guard lock(mutex);
    deletes.push_back(ids);
    for (uint32_t id : ids) present[{account, c}].erase(id);
    return {};
  }

  // Per write: the kept blob contents it was handed, by hash.
  std::vector<std::map<model::BlobHash, std::vector<uint8_t>>> kept_seen;

  model::Result<std::vector<model::ReportItem>> write_objects(uint32_t account, const model::ObjectBatch& batch,
                                                              const model::KeptBlobs& kept,
                                                              uint8_t write_mode) override {
    std::vector<uint32_t> ids;
    batch.ids(ids);
    if (refuse)
      if (auto e = refuse(ids)) return std::unexpected(*e);
    {
      std::lock_guard lock(mutex);
      writes.emplace_back(ids, write_mode);
      write_collections.push_back(batch.collection);
      std::map<model::BlobHash, std::vector<uint8_t>> seen;
      for (const auto& [hash, bytes] : kept.entries()) seen[hash] = *bytes;
      kept_seen.push_back(std::move(seen));
      for (uint32_t id : ids) present[{account, batch.collection}].insert(id);
    }
    if (after_write) after_write(ids);
    return std::vector<model::ReportItem>{};
  }
  std::vector<model::AccountCounters> raised;
  // Per log kind: the change ids applied; a row id listed in `refuse_rows`
  // makes any chunk holding it too large.
  std::map<model::LogKind, std::vector<uint64_t>> applied;
  std::set<uint64_t> refuse_rows;

  // The counters the target holds, raised as a store-backed target raises
  // them: each to at least the asked value, never lowered.
  model::AccountCounters held_counters;

  model::Result<void> raise_counters(uint32_t, const model::AccountCounters& counters) override {
    std::lock_guard lock(mutex);
    ++raise_calls;
    raised.push_back(counters);
    held_counters.change_counter = std::max(held_counters.change_counter, counters.change_counter);
    for (std::size_t c = 0; c < model::COLLECTION_COUNT; ++c) {
      auto& held = held_counters.collection_counters[c];
      if (counters.collection_counters[c] && (!held || *held < *counters.collection_counters[c]))
        held = counters.collection_counters[c];
    }
    return {};
  }
  // The transaction byte limit the target declares.
  std::optional<uint64_t> byte_limit;
  std::optional<uint64_t> transaction_byte_limit() const override { return byte_limit; }
  // The row count of every change-log chunk written.
  std::vector<std::size_t> applied_chunks;
  model::Result<void> apply_log_entries(uint32_t, model::LogKind kind, const std::vector<model::LogRow>& rows) override {
    std::lock_guard lock(mutex);
    for (const auto& r : rows)
      if (refuse_rows.contains(r.change_id)) return std::unexpected(model::Error(model::ErrorClass::BatchTooLarge, "row too big"));
    for (const auto& r : rows) applied[kind].push_back(r.change_id);
    applied_chunks.push_back(rows.size());
    return {};
  }
  std::vector<uint32_t> written_ids() {
    std::lock_guard lock(mutex);
    std::vector<uint32_t> out;
    for (const auto& w : writes) out.insert(out.end(), w.first.begin(), w.first.end());
    return out;
  }
};

struct JobHarness : Harness {
  std::shared_ptr<JobSource> src = std::make_shared<JobSource>();
  std::shared_ptr<JobTarget> tgt = std::make_shared<JobTarget>();
  JobHarness() {
    source = src;
    target = tgt;
  }
};

inline migrate::orchestrator::job::AccountJob make_job(migrate::orchestrator::Context& ctx, uint32_t account,
                                                       uint64_t counter) {
  migrate::orchestrator::job::AccountJob job;
  job.context = &ctx;
  job.account_id = account;
  job.checkpoint = counter;
  job.collection_bounds.fill(counter);
  job.log_bounds.fill(counter);
  return job;
}

inline std::vector<state::CursorRow> saved_cursors(state::sqlite::StateDb& db, uint32_t account) {
  auto r = db.cursors(account).await_reply();
  if (!r) throw std::runtime_error(r.error().to_string());
  return *r;
}

inline std::optional<int64_t> saved_cursor(state::sqlite::StateDb& db, uint32_t account, model::Collection c,
                                           state::CursorMode mode) {
  for (const auto& row : saved_cursors(db, account))
    if (row.collection == static_cast<uint8_t>(c) && row.mode == mode) return row.last_id;
  return std::nullopt;
}

}  // namespace tw::testing
