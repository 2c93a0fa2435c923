#include "v1/services/task_manager/maintenance.h"

#include <array>
#include <string_view>

#include "v1/common/storage/counter_ops.h"
#include "v1/common/storage/metadata/cleanup.h"
#include "v1/email/index_items.h"
#include "v1/email/message_data.h"
#include "v1/groupware/size_readers.h"
#include "v1/store/archive.h"
#include "v1/store/scan_callbacks.h"

namespace v1::services::task_manager::maintenance {
namespace {

using v1::store::ByteView;
using v1::store::Error;
using v1::store::Result;

constexpr std::array<uint8_t, 8> kRecountCollections = {8, 9, 13, 10, 11, 12, 5, 4};

Error with_recount_context(Error e, uint32_t account_id, uint8_t collection, std::string_view step) {
  return std::move(e)
      .caused_by(TW_TRC_LOCATION)
      .ctx(v1::trc::Key::AccountId, v1::trc::Value::uint(account_id))
      .ctx(v1::trc::Key::Collection, v1::trc::Value::uint(collection))
      .caused_by(step);
}

// The size readers of the recounted collections: Sieve scripts from the
// mail code, the groupware kinds from the groupware code.
const v1::store::ArchivedSizeReaders& recount_size_readers() {
  static const v1::store::ArchivedSizeReaders readers = [] {
    v1::store::ArchivedSizeReaders r;
    r.sieve_script = [](const v1::store::Archive& archive) -> Result<uint64_t> {
      auto script = v1::email::ArchivedSieveScript::view(archive.payload);
      if (!script) return std::unexpected(std::move(script.error()));
      return script->size();
    };
    v1::groupware::add_groupware_size_readers(r);
    return r;
  }();
  return readers;
}

Result<void> tally_collection(const v1::store::Store& store, uint32_t account_id, uint8_t collection,
                              QuotaTotals& totals) {
  v1::store::IterateParams params;
  params.subspace = 'p';
  params.begin = v1::store::ValueKey{account_id, collection, 0, v1::store::Property{50}}.serialize();
  params.end = v1::store::ValueKey{account_id, collection, UINT32_MAX, v1::store::Property{50}}.serialize();
  if (collection == 0) {
    return store.iterate(params, [&](ByteView key, ByteView value) -> Result<bool> {
      if (key.size() < 4) {
        return std::unexpected(Error(v1::trc::StoreEvent::DataCorruption).caused_by(TW_TRC_LOCATION));
      }
      auto data = v1::email::MessageData::deserialize(value);
      if (!data) return std::unexpected(std::move(data.error()));
      totals.used_bytes += data->size;
      ++totals.emails;
      return true;
    });
  }
  params.end.push_back(0xFF);
  v1::store::ArchivedSizeTally tally{collection};
  if (auto scanned = store.iterate(params, v1::store::tally_archived_sizes_closure(tally, recount_size_readers()));
      !scanned) {
    return scanned;
  }
  totals.used_bytes += tally.total_size;
  totals.calendar_events += tally.event_count;
  totals.calendar_event_notifications += tally.notification_count;
  totals.email_submissions += tally.submission_count;
  return {};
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
