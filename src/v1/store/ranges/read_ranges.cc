#include "v1/store/ranges/read_ranges.h"

#include "v1/store/ephemeral_store.h"
#include "v1/store/postgres/postgres_store.h"
#include "v1/store/sqlite/sqlite_store.h"

namespace v1::store::ranges {

Result<void> read_ranges(const Store& store, std::vector<IterateParams> ranges, const RangeSink& sink) {
  if (ranges.empty()) return {};
  Result<void> result;
  switch (store.kind()) {
    case StoreKind::None:
      result = std::unexpected(Error(trc::StoreEvent::NotConfigured));
      break;
    case StoreKind::Sqlite:
      result = static_cast<sqlite::SqliteStore&>(*store.backend()).read_ranges(ranges, sink);
      break;
    case StoreKind::Postgres:
      result = static_cast<postgres::PostgresStore&>(*store.backend()).read_ranges(ranges, sink);
      break;
    case StoreKind::InMemory:
      result = static_cast<const EphemeralStore&>(*store.backend()).read_ranges(ranges, sink);
      break;
    default:
      // The MySQL, RocksDB and read-replica back ends add their
      // own branch when they are built.
      result = std::unexpected(
          Error(trc::StoreEvent::NotSupported).details("Multi-range reads are not yet available for this back end"));
      break;
  }
  if (!result) return std::unexpected(std::move(result.error()).caused_by(TW_TRC_LOCATION));
  return {};
}

}  // namespace v1::store::ranges
