// The shared store behaviour, on a PostgreSQL database of each test's own.
#include "v1/store/conformance.h"

#include "test_database.h"

namespace v1::store::testing {

INSTANTIATE_TYPED_TEST_SUITE_P(Postgres, StoreConformance, ::testing::Types<postgres::testing::PostgresFactory>);

}  // namespace v1::store::testing
