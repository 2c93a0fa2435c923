// In-memory test doubles of the source and target interfaces, and helpers
// that build a state database and a run context around them.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "support/blob_hash.h"
#include "migrate/orchestrator/context.h"
#include "model/source.h"
#include "model/target.h"
#include "platform/log/capture_sink.h"
#include "platform/log/logger.h"
#include "state/sqlite/state_db.h"
#include "support/temp_dir.h"

namespace tw::testing {

// Returns an error to inject for the named operation, or nothing.
using FailHook = std::function<std::optional<model::Error>(std::string_view op)>;

class FakeSource : public model::Source {
 public:
  std::mutex mutex;
  std::vector<model::AccountEntry> account_list;
  std::map<model::BlobHash, std::vector<uint8_t>> blobs;
  std::map<model::BlobHash, int> blob_reads;
  // Documents the source holds per (account, collection); `undecodable` ones
  // are answered as report items.
  std::map<std::pair<uint32_t, model::Collection>, std::set<uint32_t>> documents;
  std::set<uint32_t> undecodable;
  std::vector<model::RegistryObject> registry;
  FailHook fail;
  // Called after every accounts() listing (to move counters during a window).
  std::function<void()> after_accounts;
  std::atomic<int> accounts_calls{0};

  std::optional<model::Error> injected(std::string_view op) { return fail ? fail(op) : std::nullopt; }

  model::Result<void> blob_store() override {
    if (auto e = injected("blob_store")) return std::unexpected(*e);
    return {};
  }
  model::Result<std::vector<model::RegistryObject>> registry_objects(uint64_t) override { return registry; }
  model::Result<std::vector<model::AccountEntry>> accounts() override {
    if (auto e = injected("accounts")) return std::unexpected(*e);
    ++accounts_calls;
    std::vector<model::AccountEntry> out;
    {
      std::lock_guard lock(mutex);
      out = account_list;
    }
    if (after_accounts) after_accounts();
    return out;
  }
  model::Result<std::vector<model::LogRow>> read_log(uint32_t, model::LogKind, uint64_t, uint64_t, uint32_t) override {
    return std::vector<model::LogRow>{};
  }
  model::Result<model::ScanPage> scan_records(uint32_t, model::Collection c, std::optional<std::vector<uint8_t>>,
                                              uint32_t) override {
    model::ScanPage page;
    page.batch.collection = c;
    return page;
  }
  model::Result<model::ReadObjects> read_objects(uint32_t account, model::Collection c,
                                                 const std::vector<uint32_t>& ids) override {
    if (auto e = injected("read_objects")) return std::unexpected(*e);
    model::ReadObjects out;
    out.batch.collection = c;
    std::lock_guard lock(mutex);
    const auto& held = documents[{account, c}];
    for (uint32_t id : ids) {
      if (!held.contains(id)) continue;
      if (undecodable.contains(id)) {
        model::ReportItem item;
        item.message = "cannot read the v0.16 object: broken";
        item.object = model::ReportObject::document(c, id);
        item.severity = model::Severity::Error;
        out.items.push_back(item);
      } else {
        out.batch.objects.push_back(model::SourceObject{id, false, {}});
      }
    }
    return out;
  }
  model::Result<std::optional<model::Bytes>> read_blob(const model::BlobHash& hash) override {
    if (auto e = injected("read_blob")) return std::unexpected(*e);
    std::lock_guard lock(mutex);
    ++blob_reads[hash];
    auto it = blobs.find(hash);
    if (it == blobs.end()) return std::optional<model::Bytes>();
    return std::optional<model::Bytes>(model::make_bytes(it->second));
  }
  model::Result<model::AccountCounters> account_counters(uint32_t) override {
    if (auto e = injected("account_counters")) return std::unexpected(*e);
    return model::AccountCounters{};
  }
  // A source that keeps no account pointers, no share notifications and no
  // file identity.
  model::Result<model::AccountPointers> account_pointers(uint32_t) override { return model::AccountPointers{}; }
  model::Result<std::vector<model::ShareNotificationRow>> share_notifications(uint32_t, std::optional<uint64_t>,
                                                                             uint32_t) override {
    return std::vector<model::ShareNotificationRow>{};
  }
  model::Result<void> check_sqlite_unchanged() override { return {}; }
};

class FakeTarget : public model::Target {
 public:
  std::mutex mutex;
  model::TargetState target_state = model::TargetState::empty();
  uint32_t schema_version = 7;
  bool own_claim = true;
  std::optional<model::ClaimGeneration> generation;
  std::map<model::BlobHash, std::vector<uint8_t>> blobs;
  std::map<model::BlobHash, int> blob_writes;
  std::vector<std::vector<model::BlobHash>> exist_calls;
  std::vector<uint32_t> wiped;
  std::vector<model::SharedDeletion> shared;
  std::vector<uint32_t> finalized_accounts;
  int finalize_calls = 0;
  bool stage_started = false;
  std::map<std::pair<uint32_t, model::Collection>, std::set<uint32_t>> present;
  std::vector<model::RegistryObject> registry_writes;
  std::map<std::pair<std::string, std::optional<uint64_t>>, platform::json::Json> registry;
  FailHook fail;
  // Blocks write_blob until released (to hold copies in flight).
  std::function<void()> before_write_blob;

  std::optional<model::Error> injected(std::string_view op) { return fail ? fail(op) : std::nullopt; }

  model::Result<model::TargetState> inspect() override {
    std::lock_guard lock(mutex);
    return target_state;
  }
  model::Result<void> prepare() override {
    if (auto e = injected("prepare")) return std::unexpected(*e);
    std::lock_guard lock(mutex);
    target_state = model::TargetState::initialized(schema_version);
    return {};
  }
  model::Result<bool> holds_own_claim() override { return own_claim; }
  model::Result<std::optional<model::ClaimGeneration>> claim_generation() override {
    std::lock_guard lock(mutex);
    return generation;
  }
  model::Result<bool> swap_claim_generation(std::optional<model::ClaimGeneration> expected,
                                            model::ClaimGeneration desired) override {
    if (auto e = injected("swap")) return std::unexpected(*e);
    std::lock_guard lock(mutex);
    if (generation == desired) return true;
    if (generation != expected) return false;
    generation = desired;
    return true;
  }
  model::Result<std::vector<std::optional<platform::json::Json>>> read_registry(
      const std::vector<model::RegistryRef>& refs) override {
    std::lock_guard lock(mutex);
    std::vector<std::optional<platform::json::Json>> out;
    for (const auto& r : refs) {
      auto it = registry.find({r.kind, r.id});
      out.push_back(it == registry.end() ? std::nullopt : std::optional(it->second));
    }
    return out;
  }
  model::Result<std::vector<model::ReportItem>> write_registry(const std::vector<model::RegistryObject>& objects) override {
    std::lock_guard lock(mutex);
    for (const auto& o : objects) {
      registry_writes.push_back(o);
      registry[{o.kind, o.id}] = o.body;
    }
    return std::vector<model::ReportItem>{};
  }
  model::Result<void> start_server_stage() override {
    if (auto e = injected("start_server_stage")) return std::unexpected(*e);
    stage_started = true;
    return {};
  }
  model::Result<std::vector<model::ReportItem>> write_objects(uint32_t, const model::ObjectBatch&,
                                                              const model::KeptBlobs&, uint8_t) override {
    return std::vector<model::ReportItem>{};
  }
  model::Result<std::vector<uint32_t>> present_ids(uint32_t account, model::Collection c,
                                                   const std::vector<uint32_t>& ids) override {
    std::lock_guard lock(mutex);
    std::vector<uint32_t> out;
    const auto& held = present[{account, c}];
    for (uint32_t id : ids)
      if (held.contains(id)) out.push_back(id);
    return out;
  }
  model::Result<void> wipe_account(uint32_t account) override {
    if (auto e = injected("wipe_account")) return std::unexpected(*e);
    std::lock_guard lock(mutex);
    wiped.push_back(account);
    return {};
  }
  model::Result<std::vector<model::SharedDeletion>> shared_deletions(uint32_t account) override {
    std::vector<model::SharedDeletion> out = shared;
    for (auto& d : out) d.account_id = account;
    return out;
  }
  model::Result<void> apply_log_entries(uint32_t, model::LogKind, const std::vector<model::LogRow>&) override {
    return {};
  }
  model::Result<std::vector<bool>> blobs_exist(const std::vector<model::BlobHash>& hashes) override {
    if (auto e = injected("blobs_exist")) return std::unexpected(*e);
    std::lock_guard lock(mutex);
    exist_calls.push_back(hashes);
    std::vector<bool> out;
    for (const auto& h : hashes) out.push_back(blobs.contains(h));
    return out;
  }
  model::Result<void> write_blob(const model::BlobHash& hash, const model::Bytes& bytes) override {
    if (before_write_blob) before_write_blob();
    if (auto e = injected("write_blob")) return std::unexpected(*e);
    std::lock_guard lock(mutex);
    ++blob_writes[hash];
    blobs[hash] = *bytes;
    return {};
  }
  model::Result<std::vector<model::ReportItem>> finalize_account(uint32_t account,
                                                                 const model::AccountCounters&) override {
    std::lock_guard lock(mutex);
    finalized_accounts.push_back(account);
    return std::vector<model::ReportItem>{};
  }
  model::Result<void> reopen_account(uint32_t, const model::LogPositions&) override { return {}; }
  // A target that keeps no counters of its own.
  model::Result<void> raise_counters(uint32_t, const model::AccountCounters&) override { return {}; }
  model::Result<std::vector<model::ReportItem>> finalize(model::CategorySet) override {
    std::lock_guard lock(mutex);
    ++finalize_calls;
    return std::vector<model::ReportItem>{};
  }
};

// Pass steps whose settings copy, blob reference check, global data copy,
// spam model check and stock spam tag search succeed without doing anything (the default steps fail until those
// components exist). Test steps derive from this.
class TestSteps : public migrate::orchestrator::PassSteps {
 public:
  std::expected<migrate::orchestrator::SettingsOutcome, migrate::orchestrator::RunError> copy_settings(
      migrate::orchestrator::Context&, bool, std::stop_token) override {
    return migrate::orchestrator::SettingsOutcome{};
  }
  std::expected<void, migrate::orchestrator::RunError> check_blob_references(migrate::orchestrator::Context&,
                                                               const migrate::orchestrator::SettingsOutcome&,
                                                               std::stop_token) override {
    return {};
  }
  std::expected<void, migrate::orchestrator::RunError> copy_global_data(migrate::orchestrator::Context&, bool,
                                                          std::stop_token) override {
    return {};
  }
  std::expected<uint64_t, migrate::orchestrator::RunError> verify_spam_model(migrate::orchestrator::Context&,
                                                                             model::Source&, std::stop_token) override {
    return 0;
  }
  std::expected<std::vector<model::RegistryObject>, migrate::orchestrator::RunError> missing_stock_spam_tags(
      migrate::orchestrator::Context&, const std::vector<model::RegistryObject>&) override {
    return std::vector<model::RegistryObject>{};
  }
};

// A state database in a temporary directory.
inline std::shared_ptr<state::sqlite::StateDb> open_state(const TempDir& dir) {
  auto db = state::sqlite::StateDb::open(dir.path(), state::sqlite::OpenMode::Create);
  if (!db) throw std::runtime_error(db.error().to_string());
  return std::make_shared<state::sqlite::StateDb>(std::move(*db));
}

// Fast settings for tests: no retry sleeps worth speaking of, no progress.
inline migrate::orchestrator::RunSettings test_settings() {
  migrate::orchestrator::RunSettings s;
  s.retry.base_delay = std::chrono::microseconds(10);
  s.retry.max_delay = std::chrono::microseconds(100);
  s.retry.max_attempts = 3;
  s.progress_interval = std::chrono::milliseconds(0);
  s.final_observation = std::chrono::milliseconds(0);
  return s;
}

// Records the events of the global logger while alive.
struct LogCapture {
  std::shared_ptr<platform::log::CaptureSink> sink = std::make_shared<platform::log::CaptureSink>();
  explicit LogCapture(platform::log::Level level = platform::log::Level::Info) {
    platform::log::global_logger().set_max_level(level);
    platform::log::global_logger().add_sink(sink);
  }
  ~LogCapture() {
    platform::log::global_logger().remove_sink(sink);
    platform::log::global_logger().set_max_level(platform::log::Level::Info);
  }
  // The events whose message is `message`.
  std::vector<platform::log::Event> with_message(std::string_view message) const {
    std::vector<platform::log::Event> out;
    for (auto& e : sink->events())
      if (e.message == message) out.push_back(e);
    return out;
  }
};

// A source, a target, a state database and a context over them.
struct Harness {
  TempDir dir;
  std::shared_ptr<FakeSource> source = std::make_shared<FakeSource>();
  std::shared_ptr<FakeTarget> target = std::make_shared<FakeTarget>();
  std::shared_ptr<state::sqlite::StateDb> state = open_state(dir);
  migrate::orchestrator::ShutdownFlag shutdown;
  // Cleared for a target that shares the source's blob store.
  bool copies_blobs = true;

  migrate::orchestrator::Context::Handles handles(std::shared_ptr<migrate::orchestrator::PassSteps> steps = {}) {
    if (!steps) steps = std::make_shared<TestSteps>();
    migrate::orchestrator::Context::Handles h{source, target, state, shutdown, std::move(steps)};
    h.copies_blobs = copies_blobs;
    return h;
  }
  std::shared_ptr<migrate::orchestrator::Context> context(
      migrate::orchestrator::RunSettings settings = test_settings(),
      std::shared_ptr<migrate::orchestrator::PassSteps> steps = {}) {
    auto started = state->start_run(settings.mode).await_reply();
    if (!started) throw std::runtime_error(started.error().to_string());
    return std::make_shared<migrate::orchestrator::Context>(std::move(settings), started->run_id,
                                                            started->interrupted, handles(std::move(steps)));
  }
};

using support::hash_of;

}  // namespace tw::testing
