#include "source_v1/change_log.h"

#include <algorithm>
#include <utility>

#include "model/error_context.h"
#include "adapter_v1/store_error.h"
#include "v1/store/key_reader.h"
#include "v1/store/log_key.h"
#include "v1/store/subspace.h"

namespace source_v1 {
namespace {

constexpr std::size_t kReservedLogRows = 1024;

model::Error share_notification_refused() {
  return model::Error(model::ErrorClass::Fatal, "share notifications are not change-id log rows");
}

v1::store::Bytes change_log_key(uint32_t account_id, model::LogKind collection, uint64_t change_id) {
  return v1::store::LogKey{change_id, account_id, static_cast<uint8_t>(collection), std::nullopt}.serialize();
}

std::size_t scan_row_limit(uint64_t page) { return static_cast<std::size_t>(std::min<uint64_t>(page, UINT32_MAX)); }

// The content of one stored row, or none when it does not decode; `unread`
// receives the bytes a vanished-pairs value left unread.
std::optional<decltype(ChangeLogRow::content)> decode_log_value(model::LogKind collection,
                                                                v1::store::ByteView value, std::size_t& unread) {
  if (value.empty()) return EmptyRow{};
  switch (collection) {
    case model::LogKind::VanishedEmail: {
      auto pairs = decode_vanished_pairs(value, &unread);
      if (!pairs) return std::nullopt;
      return VanishedItems(std::move(*pairs));
    }
    case model::LogKind::VanishedCalendar:
    case model::LogKind::VanishedAddressBook:
    case model::LogKind::VanishedFileNode: {
      auto strings = decode_vanished_strings(value);
      if (!strings) return std::nullopt;
      return VanishedItems(std::move(*strings));
    }
    default: {
      auto set = decode_change_set(value, collection == model::LogKind::Email);
      if (!set) return std::nullopt;
      return std::move(*set);
    }
  }
}

}  // namespace

model::Result<std::vector<ChangeLogRow>> read_change_rows(const v1::store::Store& store, uint32_t account_id,
                                                          model::LogKind collection, uint64_t after,
                                                          uint64_t up_to, uint64_t limit) {
  if (collection == model::LogKind::ShareNotification) return std::unexpected(share_notification_refused());
  if (after >= up_to) return std::vector<ChangeLogRow>{};
  const uint64_t page = std::max<uint64_t>(limit, 1);
  v1::store::IterateParams range;
  range.subspace = v1::store::kSubspaceLog;
  range.begin = change_log_key(account_id, collection, after + 1);
  range.end = change_log_key(account_id, collection, up_to);
  range.limit = scan_row_limit(page);
  std::vector<std::pair<uint64_t, v1::store::Bytes>> stored;
  stored.reserve(static_cast<std::size_t>(std::min<uint64_t>(page, kReservedLogRows)));
  auto scanned = store.iterate(range, [&](v1::store::ByteView key, v1::store::ByteView value) -> v1::store::Result<bool> {
    auto id = v1::store::deserialize_be_u64(key, key.size() < 8 ? 0 : key.size() - 8);
    if (!id) return std::unexpected(std::move(id.error()));
    stored.emplace_back(*id, v1::store::Bytes(value.begin(), value.end()));
    return stored.size() < page;
  });
  if (!scanned) return std::unexpected(adapter_v1::from_v1_trc(std::move(scanned.error())));

  std::vector<ChangeLogRow> rows;
  rows.reserve(stored.size());
  for (const auto& [id, value] : stored) {
    std::size_t unread = 0;
    auto content = decode_log_value(collection, value, unread);
    if (!content) return std::unexpected(model::v1_log_row_error(id, static_cast<uint8_t>(collection), account_id));
    rows.push_back({id, collection, std::move(*content), unread});
  }
  return rows;
}

model::Result<std::optional<uint64_t>> last_change_id(const v1::store::Store& store, uint32_t account_id,
                                                      model::LogKind collection, uint64_t at_most) {
  if (collection == model::LogKind::ShareNotification) return std::unexpected(share_notification_refused());
  v1::store::IterateParams range;
  range.subspace = v1::store::kSubspaceLog;
  range.begin = change_log_key(account_id, collection, 0);
  range.end = change_log_key(account_id, collection, at_most);
  range.limit = 1;
  range.ascending = false;
  range.values = false;
  std::optional<uint64_t> found;
  auto scanned = store.iterate(range, [&](v1::store::ByteView key, v1::store::ByteView) -> v1::store::Result<bool> {
    auto id = v1::store::deserialize_be_u64(key, key.size() < 8 ? 0 : key.size() - 8);
    if (!id) return std::unexpected(std::move(id.error()));
    found = *id;
    return false;
  });
  if (!scanned) return std::unexpected(adapter_v1::from_v1_trc(std::move(scanned.error())));
  return found;
}

model::Result<std::vector<model::ShareNotificationRow>> read_share_notifications(const v1::store::Store& store,
                                                                                uint32_t account_id,
                                                                                std::optional<uint64_t> after,
                                                                                uint64_t limit) {
  if (after && *after == UINT64_MAX) return std::vector<model::ShareNotificationRow>{};
  const uint64_t start = after ? *after + 1 : 0;
  const uint64_t page = std::max<uint64_t>(limit, 1);
  v1::store::IterateParams range;
  range.subspace = v1::store::kSubspaceLog;
  range.begin = change_log_key(account_id, model::LogKind::ShareNotification, start);
  range.end = change_log_key(account_id, model::LogKind::ShareNotification, UINT64_MAX);
  range.limit = scan_row_limit(page);
  std::vector<model::ShareNotificationRow> rows;
  rows.reserve(static_cast<std::size_t>(std::min<uint64_t>(page, kReservedLogRows)));
  auto scanned = store.iterate(range, [&](v1::store::ByteView key, v1::store::ByteView value) -> v1::store::Result<bool> {
    auto id = v1::store::deserialize_be_u64(key, key.size() < 8 ? 0 : key.size() - 8);
    if (!id) return std::unexpected(std::move(id.error()));
    rows.push_back({*id, std::vector<uint8_t>(value.begin(), value.end())});
    return rows.size() < page;
  });
  if (!scanned) return std::unexpected(adapter_v1::from_v1_trc(std::move(scanned.error())));
  return rows;
}

}  // namespace source_v1
