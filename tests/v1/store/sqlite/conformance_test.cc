// The shared store behaviour, on an SQLite file.
#include "v1/store/conformance.h"

#include "v1/store/sqlite/sqlite_store.h"
#include "v1/store/store.h"
#include "support/sqlite_store.h"

namespace v1::store::testing {
namespace {

struct SqliteFactory {
  tw::testing::TempDir dir;
  Store make() { return Store(tw::testing::open_sqlite_with_tables<sqlite::SqliteStore>(dir / "store.sqlite")); }
};

}  // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(Sqlite, StoreConformance, ::testing::Types<SqliteFactory>);

}  // namespace v1::store::testing
