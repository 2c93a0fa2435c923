// The adapter's change-log operations: pages of rows, the folded changes of
// a collection, the last change id at or below a bound, and the share
// notifications kept in the same subspace.
//
//   change-log key  'l'  account:u32be collection:u8 change_id:u64be
//
// Collection 9 holds share notifications, whose values are not change sets:
// they are read only by share_notifications, never as log rows.
#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "platform/try.h"
#include "adapter_v016/store_error.h"
#include "source_v016/records_groupware.h"
#include "source_v016/source_v016.h"
#include "source_v016/store_access.h"
#include "v016/store/change_log.h"
#include "v016/store/key_reader.h"

namespace source_v016 {
namespace {

using v016::store::ByteView;
using v016::store::ChangeLogKey;
using v016::store::IterateParams;
using v016::store::Result;
using v016::store::ValueClass;
using v016::store::ValueKey;

constexpr uint8_t kShareNotifications = 9;
constexpr uint64_t kLastChangeId = std::numeric_limits<uint64_t>::max();

ValueKey log_key(uint32_t account, uint8_t collection, uint64_t change_id) {
  return ValueKey{0, 0, 0, ValueClass::Any{'l', ChangeLogKey::serialize(change_id, account, collection)}};
}

model::Error not_log_rows() {
  return model::Error(model::ErrorClass::Fatal, "share notifications are not change-id log rows");
}

// Which lists of a change set concern a collection.
struct ChangeScope {
  uint8_t log_collection;
  uint8_t selector;  // 0 items, 1 containers, 2 both
};

std::optional<ChangeScope> scope_of(model::Collection collection) {
  using C = model::Collection;
  switch (collection) {
    case C::Email: return ChangeScope{0, 0};
    case C::Mailbox: return ChangeScope{0, 1};
    case C::Identity: return ChangeScope{5, 0};
    case C::EmailSubmission: return ChangeScope{6, 0};
    case C::SieveScript: return ChangeScope{7, 0};
    case C::Calendar: return ChangeScope{2, 1};
    case C::CalendarEvent: return ChangeScope{2, 0};
    case C::AddressBook: return ChangeScope{3, 1};
    case C::ContactCard: return ChangeScope{3, 0};
    case C::FileNode: return ChangeScope{4, 2};
    case C::CalendarEventNotification: return ChangeScope{8, 0};
    case C::Thread:
    case C::PushSubscription:
    case C::Principal:
      return std::nullopt;
  }
  return std::nullopt;
}

void append(std::vector<uint64_t>& to, std::vector<uint64_t>&& from) {
  to.insert(to.end(), from.begin(), from.end());
}

// A row in the model's form: items and containers; the second list of
// updated containers (a child changed) joins the first. Vanished ids are
// deleted items; vanished names travel as they are, in stored order.
model::LogRow to_model_row(ChangeLogRow&& row) {
  model::LogRow out;
  out.change_id = row.change_id;
  out.kind = static_cast<model::LogKind>(row.collection);
  if (auto* set = std::get_if<DecodedChangeSet>(&row.content)) {
    out.changes.inserted = std::move(set->inserted);
    out.changes.updated = std::move(set->updated);
    out.changes.deleted = std::move(set->deleted);
    out.changes.containers_inserted = std::move(set->container_inserted);
    out.changes.containers_updated = std::move(set->container_updated);
    append(out.changes.containers_updated, std::move(set->child_updated));
    out.changes.containers_deleted = std::move(set->container_deleted);
  } else if (auto* vanished = std::get_if<VanishedItems>(&row.content)) {
    if (auto* ids = std::get_if<std::vector<uint64_t>>(vanished)) {
      out.changes.deleted = std::move(*ids);
    } else {
      out.vanished_names = std::move(std::get<std::vector<std::string>>(*vanished));
    }
  }
  return out;
}

std::vector<uint32_t> sorted(std::vector<uint32_t> ids) {
  std::sort(ids.begin(), ids.end());
  return ids;
}

}  // namespace

std::string log_kind_name(uint8_t collection) {
  static constexpr const char* kNames[] = {"Email",          "Thread",          "Calendar",
                                           "AddressBook",    "FileNode",        "Identity",
                                           "EmailSubmission", "SieveScript",    "CalendarEventNotification",
                                           "ShareNotification"};
  if (collection < std::size(kNames)) return kNames[collection];
  switch (collection) {
    case 251: return "VanishedEmail";
    case 252: return "VanishedCalendar";
    case 253: return "VanishedAddressBook";
    case 254: return "VanishedFileNode";
    default: return fmt::format("collection {}", collection);
  }
}

model::Result<std::vector<ChangeLogRow>> SourceV016::read_changes(uint32_t account_id, model::LogKind kind,
                                                                  uint64_t after, uint64_t upto, uint64_t limit) {
  const auto collection = static_cast<uint8_t>(kind);
  if (collection == kShareNotifications) return std::unexpected(not_log_rows());
  if (after >= upto) return std::vector<ChangeLogRow>{};
  ChangelogPage page(collection, limit);
  const v016::store::Store store = current_store();
  const IterateParams params =
      IterateParams::range(log_key(account_id, collection, after + 1), log_key(account_id, collection, upto))
          .with_limit(page.limit);
  if (auto scanned = store.iterate(params, changelog_page_closure(page)); !scanned) {
    return std::unexpected(adapter_v016::into_model_error(std::move(scanned.error())));
  }
  if (page.failed_change_id) {
    return std::unexpected(invalid_data_error(fmt::format("changelog row {} of {} for account {}",
                                                          *page.failed_change_id, log_kind_name(collection),
                                                          account_id)));
  }
  return std::move(page.rows);
}

model::Result<std::vector<model::LogRow>> SourceV016::read_log(uint32_t account_id, model::LogKind kind,
                                                               uint64_t after, uint64_t bound, uint32_t limit) {
  TW_TRY(auto rows, read_changes(account_id, kind, after, bound, limit));
  std::vector<model::LogRow> out;
  out.reserve(rows.size());
  for (auto& row : rows) out.push_back(to_model_row(std::move(row)));
  return out;
}

model::Result<std::optional<model::CollectionChanges>> SourceV016::changes_since(uint32_t account_id,
                                                                                 model::Collection collection,
                                                                                 uint64_t after) {
  const std::optional<ChangeScope> scope = scope_of(collection);
  if (!scope) return model::CollectionChanges{};
  ChangelogScan scan{after, scope->selector, {}, false, std::nullopt};
  const v016::store::Store store = current_store();
  const IterateParams params = IterateParams::range(log_key(account_id, scope->log_collection, after),
                                                    log_key(account_id, scope->log_collection, kLastChangeId));
  if (auto scanned = store.iterate(params, changelog_closure(scan)); !scanned) {
    return std::unexpected(adapter_v016::into_model_error(std::move(scanned.error())));
  }
  if (scan.failed_change_id) {
    return std::unexpected(invalid_data_error(fmt::format("changelog row {} of collection {} for account {}",
                                                          *scan.failed_change_id, scope->log_collection,
                                                          account_id)));
  }
  if (scan.empty_row_seen) return std::nullopt;
  model::CollectionChanges out;
  for (const auto& [document, kinds] : scan.changes.entries()) {
    switch (kinds.last) {
      case ChangeKind::Inserted:
        out.inserted.push_back(document);
        break;
      case ChangeKind::Updated:
        (kinds.first == ChangeKind::Inserted ? out.inserted : out.updated).push_back(document);
        break;
      case ChangeKind::Deleted:
        out.deleted.push_back(document);
        break;
    }
  }
  out.inserted = sorted(std::move(out.inserted));
  out.updated = sorted(std::move(out.updated));
  out.deleted = sorted(std::move(out.deleted));
  return out;
}

model::Result<std::optional<uint64_t>> SourceV016::change_log_query(uint32_t account_id, model::LogKind kind,
                                                                    uint64_t upto) {
  const auto collection = static_cast<uint8_t>(kind);
  if (collection == kShareNotifications) return std::unexpected(not_log_rows());
  std::optional<uint64_t> last;
  const v016::store::Store store = current_store();
  const IterateParams params =
      IterateParams::range(log_key(account_id, collection, 0), log_key(account_id, collection, upto))
          .descending()
          .keys_only()
          .only_first();
  auto scanned = store.iterate(params, [&last](ByteView key, ByteView) -> Result<bool> {
    auto id = v016::store::deserialize_be_u64(key, key.size() >= 8 ? key.size() - 8 : key.size());
    if (!id) return std::unexpected(std::move(id.error()));
    last = *id;
    return false;
  });
  if (!scanned) return std::unexpected(adapter_v016::into_model_error(std::move(scanned.error())));
  return last;
}

model::Result<std::vector<model::ShareNotificationRow>> SourceV016::share_notifications(
    uint32_t account_id, std::optional<uint64_t> after, uint32_t limit) {
  if (after == kLastChangeId) return std::vector<model::ShareNotificationRow>{};
  const uint64_t first = after ? *after + 1 : 0;
  const std::size_t page_size = std::max<uint32_t>(limit, 1);
  std::vector<model::ShareNotificationRow> rows;
  rows.reserve(std::min(page_size, kPageReserveCap));
  const v016::store::Store store = current_store();
  const IterateParams params = IterateParams::range(log_key(account_id, kShareNotifications, first),
                                                    log_key(account_id, kShareNotifications, kLastChangeId))
                                   .with_limit(page_size);
  auto scanned = store.iterate(params, [&](ByteView key, ByteView value) -> Result<bool> {
    auto id = v016::store::deserialize_be_u64(key, key.size() >= 8 ? key.size() - 8 : key.size());
    if (!id) return std::unexpected(std::move(id.error()));
    rows.push_back(model::ShareNotificationRow{*id, std::vector<uint8_t>(value.begin(), value.end())});
    return rows.size() < page_size;
  });
  if (!scanned) return std::unexpected(adapter_v016::into_model_error(std::move(scanned.error())));
  return rows;
}

}  // namespace source_v016
