#include "v1/services/task_manager/maintenance.h"

#include <fmt/format.h>

#include <array>
#include <string_view>

#include "v1/common/storage/counter_ops.h"
#include "v1/common/storage/metadata/cleanup.h"
#include "v1/email/index_items.h"
#include "v1/email/message_data.h"
#include "v1/store/archive.h"

namespace v1::services::task_manager::maintenance {
namespace {

using v1::store::ByteView;
using v1::store::Error;
using v1::store::Result;

constexpr std::array<uint8_t, 8> kRecountCollections = {8, 9, 13, 10, 11, 12, 5, 4};

std::string_view recount_collection_name(uint8_t collection) {
  switch (collection) {
    case 8: return "calendar";
    case 9: return "calendarEvent";
    case 10: return "addressBook";
    case 11: return "contactCard";
    case 12: return "fileNode";
    default: return "calendarEventNotification";
  }
}

Error with_recount_context(Error e, uint32_t account_id, uint8_t collection, std::string_view step) {
  return std::move(e)
      .caused_by(TW_TRC_LOCATION)
      .ctx(v1::trc::Key::AccountId, v1::trc::Value::uint(account_id))
      .ctx(v1::trc::Key::Collection, v1::trc::Value::uint(collection))
      .caused_by(step);
}

Result<void> tally_collection(const v1::store::Store& store, uint32_t account_id, uint8_t collection,
                              QuotaTotals& totals) {
  v1::store::IterateParams params;
  params.subspace = 'p';
  params.begin = v1::store::ValueKey{account_id, collection, 0, v1::store::Property{50}}.serialize();
  params.end = v1::store::ValueKey{account_id, collection, UINT32_MAX, v1::store::Property{50}}.serialize();
  if (collection != 0) params.end.push_back(0xFF);
  return store.iterate(params, [&](ByteView key, ByteView value) -> Result<bool> {
    if (key.size() < 4) return std::unexpected(Error(v1::trc::StoreEvent::DataCorruption).caused_by(TW_TRC_LOCATION));
    if (collection == 0) {
      auto data = v1::email::MessageData::deserialize(value);
      if (!data) return std::unexpected(std::move(data.error()));
      totals.used_bytes += data->size;
      ++totals.emails;
      return true;
    }
    auto archive = v1::store::Archive::unpack(value);
    if (!archive) return std::unexpected(std::move(archive.error()));
    if (collection == 4) {
      ++totals.email_submissions;
      return true;
    }
    if (collection == 5) {
      auto script = v1::email::ArchivedSieveScript::view(archive->payload);
      if (!script) return std::unexpected(std::move(script.error()));
      totals.used_bytes += script->size();
      return true;
    }
    return std::unexpected(Error(v1::trc::StoreEvent::NotSupported)
                               .details(fmt::format("reading archived records of collection {} ({}) is not yet available",
                                                    recount_collection_name(collection), collection))
                               .caused_by(TW_TRC_LOCATION));
  });
}

}  // namespace

Result<QuotaTotals> tally(const v1::store::Store& store, uint32_t account_id) {
  QuotaTotals totals;
  if (auto mail = tally_collection(store, account_id, 0, totals); !mail) {
    return std::unexpected(with_recount_context(std::move(mail.error()), account_id, 0, "quota recount e-mail step"));
  }
  for (const uint8_t collection : kRecountCollections) {
    if (auto counted = tally_collection(store, account_id, collection, totals); !counted) {
      return std::unexpected(
          with_recount_context(std::move(counted.error()), account_id, collection, "quota recount collection step"));
    }
  }
  auto metadata = v1::common::storage::metadata::cleanup::account_metadata_size(store, account_id);
  if (!metadata) return std::unexpected(std::move(metadata.error()).caused_by("quota recount storage metadata step"));
  totals.used_bytes += *metadata;
  return totals;
}

Result<void> scan(const v1::store::Store& store, uint32_t account_id) {
  auto totals = tally(store, account_id);
  if (!totals) return std::unexpected(std::move(totals.error()));
  v1::store::WriteBatch batch;
  batch.with_account_id(account_id);
  const std::array<std::pair<v1::store::ValueClass, uint64_t>, 5> counters = {{
      {v1::store::UsageByKind{0}, totals->emails},
      {v1::store::UsageByKind{2}, totals->email_submissions},
      {v1::store::UsageByKind{8}, totals->calendar_events},
      {v1::store::UsageByKind{9}, totals->calendar_event_notifications},
      {v1::store::QuotaUsed{}, totals->used_bytes},
  }};
  for (const auto& [cls, total] : counters) {
    v1::common::storage::clear(batch, cls);
    v1::common::storage::add(batch, cls, static_cast<int64_t>(total));
  }
  auto committed = store.commit(batch);
  if (!committed) return std::unexpected(std::move(committed.error()).caused_by("quota recount commit step"));
  return {};
}

}  // namespace v1::services::task_manager::maintenance
