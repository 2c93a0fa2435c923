// The shared store behaviour, on an SQLite file.
#include "v1/store/conformance.h"

#include "test_store.h"

namespace v1::store::testing {
namespace {

struct SqliteFactory {
  tw::testing::TempDir dir;
  Store make() { return Store(sqlite::testing::open_with_tables(dir / "store.sqlite")); }
};

}  // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(Sqlite, StoreConformance, ::testing::Types<SqliteFactory>);

}  // namespace v1::store::testing
