// An in-memory source for verification tests: accounts, decoded objects per
// (account, collection), blobs, change-log rows, counters and share
// notifications, with errors injected per operation name.
#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>

#include "model/source.h"

namespace test_support {

class VerifyFakeSource : public model::Source {
 public:
  std::vector<model::AccountEntry> account_list;
  std::map<std::pair<uint32_t, model::Collection>, std::map<uint32_t, model::ObjectValue>> objects;
  std::map<model::BlobHash, std::vector<uint8_t>> blobs;
  std::map<std::pair<uint32_t, model::LogKind>, std::vector<model::LogRow>> logs;
  std::map<uint32_t, model::AccountCounters> counters;
  std::map<uint32_t, std::vector<model::ShareNotificationRow>> notifications;
  std::vector<model::RegistryObject> registry;
  std::map<uint32_t, model::AccountPointers> pointers;
  // Quota usage per account; an account without one is answered none.
  std::map<uint32_t, model::QuotaUsage> quota;
  // The index probe's answer; none: no object is missing its entries.
  std::function<model::Result<std::vector<model::RegistryRef>>(std::span<const model::RegistryObject>)> unindexed;
  // Answers of blobs_exist, one list per call, before the blob map is asked.
  std::vector<model::Result<std::vector<bool>>> blob_answers;
  // An error for the named operation and account, or none.
  std::function<std::optional<model::Error>(std::string_view op, uint32_t account)> fail;
  mutable std::mutex mutex;

  std::optional<model::Error> injected(std::string_view op, uint32_t account = 0) const {
    return fail ? fail(op, account) : std::nullopt;
  }

  void put(uint32_t account, model::Collection c, uint32_t id, model::ObjectValue value) {
    objects[{account, c}][id] = std::move(value);
  }

  model::Result<void> blob_store() override {
    if (auto e = injected("blob_store")) return std::unexpected(*e);
    return {};
  }
  model::Result<std::vector<model::RegistryObject>> registry_objects(uint64_t) override {
    if (auto e = injected("registry_objects")) return std::unexpected(*e);
    return registry;
  }
  model::Result<std::vector<model::RegistryRef>> unindexed_registry_objects(
      std::span<const model::RegistryObject> chunk) override {
    if (auto e = injected("unindexed_registry_objects")) return std::unexpected(*e);
    return unindexed ? unindexed(chunk) : std::vector<model::RegistryRef>{};
  }
  model::Result<std::optional<model::QuotaUsage>> quota_usage(uint32_t account) override {
    if (auto e = injected("quota_usage", account)) return std::unexpected(*e);
    const auto it = quota.find(account);
    return it != quota.end() ? std::optional<model::QuotaUsage>(it->second) : std::nullopt;
  }
  model::Result<std::vector<bool>> blobs_exist(const std::vector<model::BlobHash>& hashes) override {
    {
      std::lock_guard lock(mutex);
      if (!blob_answers.empty()) {
        auto answer = blob_answers.front();
        blob_answers.erase(blob_answers.begin());
        return answer;
      }
    }
    return model::Source::blobs_exist(hashes);
  }
  model::Result<std::vector<model::AccountEntry>> accounts() override {
    if (auto e = injected("accounts")) return std::unexpected(*e);
    return account_list;
  }
  model::Result<std::vector<model::LogRow>> read_log(uint32_t account, model::LogKind kind, uint64_t after,
                                                     uint64_t bound, uint32_t limit) override {
    if (auto e = injected("read_log", account)) return std::unexpected(*e);
    std::vector<model::LogRow> out;
    auto it = logs.find({account, kind});
    if (it == logs.end()) return out;
    for (const auto& row : it->second) {
      if (row.change_id <= after || row.change_id > bound) continue;
      if (out.size() == limit) break;
      out.push_back(row);
    }
    return out;
  }
  model::Result<model::ScanPage> scan_records(uint32_t account, model::Collection c,
                                              std::optional<std::vector<uint8_t>> after, uint32_t limit) override {
    if (auto e = injected("scan_records", account)) return std::unexpected(*e);
    std::optional<uint32_t> cursor;
    if (after && after->size() == 4) {
      const auto& p = *after;
      cursor = (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
    }
    model::ScanPage page;
    page.batch.collection = c;
    auto it = objects.find({account, c});
    if (it == objects.end()) return page;
    for (const auto& [id, value] : it->second) {
      if (cursor && id <= *cursor) continue;
      if (page.batch.objects.size() == limit) break;
      page.batch.objects.emplace_back(id, false, value);
    }
    return page;
  }
  model::Result<model::ReadObjects> read_objects(uint32_t account, model::Collection c,
                                                 const std::vector<uint32_t>& ids) override {
    if (auto e = injected("read_objects", account)) return std::unexpected(*e);
    model::ReadObjects out;
    out.batch.collection = c;
    auto it = objects.find({account, c});
    if (it == objects.end()) return out;
    for (uint32_t id : ids) {
      auto found = it->second.find(id);
      if (found != it->second.end()) out.batch.objects.emplace_back(id, false, found->second);
    }
    return out;
  }
  model::Result<std::optional<model::Bytes>> read_blob(const model::BlobHash& hash) override {
    if (auto e = injected("read_blob")) return std::unexpected(*e);
    auto it = blobs.find(hash);
    if (it == blobs.end()) return std::optional<model::Bytes>();
    return std::optional<model::Bytes>(model::make_bytes(it->second));
  }
  model::Result<model::AccountCounters> account_counters(uint32_t account) override {
    auto it = counters.find(account);
    return it == counters.end() ? model::AccountCounters{} : it->second;
  }
  model::Result<std::optional<uint64_t>> change_log_query(uint32_t account, model::LogKind kind,
                                                          uint64_t upto) override {
    std::optional<uint64_t> last;
    auto it = logs.find({account, kind});
    if (it == logs.end()) return last;
    for (const auto& row : it->second)
      if (row.change_id <= upto) last = row.change_id;
    return last;
  }
  model::Result<model::AccountPointers> account_pointers(uint32_t account) override {
    const auto it = pointers.find(account);
    return it != pointers.end() ? it->second : model::AccountPointers{};
  }
  model::Result<std::vector<model::ShareNotificationRow>> share_notifications(uint32_t account,
                                                                             std::optional<uint64_t> after,
                                                                             uint32_t limit) override {
    std::vector<model::ShareNotificationRow> out;
    for (const auto& row : notifications[account]) {
      if (after && row.change_id <= *after) continue;
      if (out.size() == std::max<uint32_t>(limit, 1)) break;
      out.push_back(row);
    }
    return out;
  }
};

}  // namespace test_support
