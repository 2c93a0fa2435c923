// The shared store behaviour, on an SQLite file.
#include "v016/store/conformance.h"

#include <string_view>

#include "v016/store/sqlite/sqlite_store.h"
#include "v016/store/store.h"
#include "support/sqlite_store.h"

namespace v016::store::testing {
namespace {

struct SqliteFactory {
  static constexpr bool kAtomicChunks = true;
  // A reader's failure becomes "store.sqlite-error" whose reason is the
  // reader error's text (point_reads_test.cc has the details).
  static constexpr std::string_view kReaderErrorEvent = "store.sqlite-error";
  tw::testing::TempDir dir;
  Store make() { return Store(tw::testing::open_sqlite_with_tables<sqlite::SqliteStore>(dir / "store.sqlite")); }
};

}  // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(Sqlite, StoreConformance, ::testing::Types<SqliteFactory>);

}  // namespace v016::store::testing
