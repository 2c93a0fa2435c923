// The shared store behaviour, on an SQLite file.
#include "v016/store/conformance.h"

#include <string_view>

#include "test_store.h"

namespace v016::store::testing {
namespace {

struct SqliteFactory {
  static constexpr bool kAtomicChunks = true;
  tw::testing::TempDir dir;
  Store make() {
    // Two shared cases expect what SQLite answers otherwise, each covered
    // by this back end's own tests: a reader's failure becomes
    // "store.sqlite-error" whose reason is the reader error's text
    // (point_reads_test.cc), and the key-only table 'i' has no value column,
    // so a value read or a scan with values there fails (write_test.cc reads
    // index entries by existence and keys-only scans).
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string_view name = info != nullptr ? info->name() : "";
    if (name == "ReaderErrorsEndWithTheDispatchPlace") {
      [] { GTEST_SKIP() << "SQLite wraps reader failures in store.sqlite-error"; }();
    } else if (name == "IndexEntries") {
      [] { GTEST_SKIP() << "the SQLite index table holds keys only"; }();
    }
    return Store(sqlite::testing::open_with_tables(dir / "store.sqlite"));
  }
};

}  // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(Sqlite, StoreConformance, ::testing::Types<SqliteFactory>);

}  // namespace v016::store::testing
