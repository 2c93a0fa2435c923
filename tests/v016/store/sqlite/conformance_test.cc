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
    // One shared case expects what SQLite answers otherwise, covered by
    // this back end's own tests: a reader's failure becomes
    // "store.sqlite-error" whose reason is the reader error's text
    // (point_reads_test.cc).
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string_view name = info != nullptr ? info->name() : "";
    if (name == "ReaderErrorsEndWithTheDispatchPlace") {
      [] { GTEST_SKIP() << "SQLite wraps reader failures in store.sqlite-error"; }();
    }
    return Store(sqlite::testing::open_with_tables(dir / "store.sqlite"));
  }
};

}  // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(Sqlite, StoreConformance, ::testing::Types<SqliteFactory>);

}  // namespace v016::store::testing
