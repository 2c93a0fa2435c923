#include "target_v1/global/queue.h"

#include <algorithm>
#include <limits>
#include <string_view>
#include <unordered_map>

#include "target_v1/error.h"
#include "v1/common/cache/cached_domain.h"
#include "v1/common/server.h"
#include "v1/smtp/queue/due.h"
#include "v1/store/archive.h"

namespace target_v1::global::queue {
namespace {

using v1::smtp::queue::QueuedMessage;
using v1::smtp::queue::QuotaEntry;

constexpr uint64_t kUnauthenticated = 0x02 | 0x04;
constexpr uint64_t kMaxSize = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());

std::array<uint8_t, 16> big_endian_key(const QuotaEntry& entry) {
  std::array<uint8_t, 16> out{};
  std::reverse_copy(entry.key.begin(), entry.key.end(), out.begin());
  return out;
}

v1::store::BlobLink link_with_id(const std::array<uint8_t, 32>& hash, uint64_t id) {
  return v1::store::BlobLink{hash, v1::store::BlobLink::Target::Id, id};
}

// The queue events of a message: one per queue with a pending recipient.
std::map<v1::smtp::queue::QueueName, uint64_t> events_of(const QueuedMessage& message) {
  const auto dues = message.recipient_dues();
  return v1::smtp::queue::earliest_due_per_queue(message.created, dues);
}

}  // namespace

std::vector<uint32_t> resolve_tenants(const v1::common::Server& server, const QueuedMessage& message) {
  std::vector<std::string_view> domains;
  if ((message.flags & kUnauthenticated) == 0) {
    const auto at = message.return_path.find('@');
    if (at != std::string::npos) domains.push_back(std::string_view(message.return_path).substr(at + 1));
  }
  for (const auto& r : message.recipients) {
    const auto at = r.address.rfind('@');
    domains.push_back(at == std::string::npos ? std::string_view() : std::string_view(r.address).substr(at + 1));
  }
  std::vector<uint32_t> tenants;
  for (std::size_t i = 0; i < domains.size(); ++i) {
    if (i > 0 && domains[i] == domains[i - 1]) continue;
    auto found = server.domain_by_name(domains[i]);
    // A failed lookup leaves the domain without a tenant; the message is
    // still queued.
    if (!found || !*found || !(**found)->tenant_id) continue;
    const uint32_t tenant = *(**found)->tenant_id;
    if (std::ranges::find(tenants, tenant) == tenants.end()) tenants.push_back(tenant);
  }
  std::ranges::sort(tenants);
  return tenants;
}

void add_to_counter(v1::store::WriteBatch& batch, const QuotaEntry& entry, int64_t amount) {
  if (entry.kind == QuotaEntry::Kind::Size) {
    batch.add(v1::store::QueueClass(v1::store::QueueQuotaSize{big_endian_key(entry)}), amount);
  } else if (entry.kind == QuotaEntry::Kind::Count) {
    batch.add(v1::store::QueueClass(v1::store::QueueQuotaCount{big_endian_key(entry)}), amount);
  }
}

void remove_stored_message(v1::store::WriteBatch& batch, uint64_t id, const QueuedMessage& stored) {
  for (const auto& [name, due] : events_of(stored))
    batch.clear(v1::store::QueueClass(v1::store::QueueEvent{name, due, id}));
  for (uint32_t tenant : stored.extra_events) batch.clear(v1::store::QueueClass(v1::store::QueueEventTail{tenant, id}));
  uint64_t size = std::min(stored.size, kMaxSize);
  for (const auto& q : stored.quota_entries)
    if (q.kind == QuotaEntry::Kind::Blob) size = std::min(size + std::min(q.blob_size(), kMaxSize), kMaxSize);
  for (const auto& q : stored.quota_entries) {
    if (q.kind == QuotaEntry::Kind::Count) add_to_counter(batch, q, -1);
    if (q.kind == QuotaEntry::Kind::Size) add_to_counter(batch, q, -static_cast<int64_t>(size));
  }
  for (const auto& q : stored.quota_entries)
    if (q.kind == QuotaEntry::Kind::Blob) batch.clear(link_with_id(q.blob_hash(), id));
  batch.clear(link_with_id(stored.blob_hash, id));
}

model::Result<std::vector<model::ReportItem>> write_queued_messages(const v1::store::Store& store,
                                                                    const v1::common::Server* server,
                                                                    std::optional<uint64_t> byte_limit,
                                                                    std::vector<QueuedRecord> records) {
  if (server == nullptr) return std::unexpected(stage_not_started());
  std::vector<model::ReportItem> issues;
  writer::ObjectWriteBatch batch = new_batch(byte_limit);

  // The last record of each id stays, at its own position.
  std::unordered_map<uint64_t, std::size_t> last;
  for (std::size_t i = 0; i < records.size(); ++i) last[records[i].id] = i;
  std::vector<std::size_t> kept;
  std::vector<prefetch::PrefetchKey> keys;
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (last[records[i].id] != i) continue;
    kept.push_back(i);
    keys.push_back(prefetch::queued_message_key(records[i].id));
  }
  if (kept.empty()) return issues;
  auto stored = prefetch::prefetch(store, std::move(keys));
  if (!stored) return std::unexpected(std::move(stored.error()));

  for (std::size_t i : kept) {
    QueuedRecord& record = records[i];
    QueuedMessage& message = record.message;
    message.extra_events = resolve_tenants(*server, message);

    auto archive = message.to_archive();
    v1::store::Result<v1::store::Bytes> sealed =
        archive ? v1::store::Archive::seal(std::move(*archive), 0)
                : std::unexpected(v1::store::Error(v1::trc::StoreEvent::UnexpectedError)
                                      .caused_by(TW_TRC_LOCATION)
                                      .reason(archive.error()));
    if (!sealed) {
      issues.push_back(record_issue("cannot serialize the v1 queued message: " + sealed.error().to_string(),
                                    "queuedMessage", record.id));
      continue;
    }

    auto previous = prefetch::queued_message(*stored, record.id);
    if (!previous) return std::unexpected(std::move(previous.error()));
    v1::store::WriteBatch& b = batch.batch;
    if (*previous) remove_stored_message(b, record.id, **previous);

    for (const auto& [name, due] : events_of(message))
      b.set(v1::store::QueueClass(v1::store::QueueEvent{name, due, record.id}), {});
    for (uint32_t tenant : message.extra_events)
      b.set(v1::store::QueueClass(v1::store::QueueEventTail{tenant, record.id}), {});
    for (const auto& q : message.quota_entries) {
      if (q.kind == QuotaEntry::Kind::Count) add_to_counter(b, q, 1);
      if (q.kind == QuotaEntry::Kind::Size) add_to_counter(b, q, static_cast<int64_t>(std::min(message.size, kMaxSize)));
    }
    b.set(link_with_id(message.blob_hash, record.id), v1::store::serialize_leb_id_with_link(message.size, 0xFFFF, 0));
    b.set(v1::store::BlobLink{message.blob_hash, v1::store::BlobLink::Target::None, 0}, {});
    const uint64_t length = sealed->size();
    b.set(v1::store::QueueClass(v1::store::QueueMessage{record.id}), std::move(*sealed));
    account_record(batch, length);
  }
  if (auto done = writer::commit(store, batch); !done) return std::unexpected(std::move(done.error()));
  return issues;
}

}  // namespace target_v1::global::queue
