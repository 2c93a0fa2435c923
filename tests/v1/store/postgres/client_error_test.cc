#include "v1/store/postgres/client_error.h"

#include <gtest/gtest.h>

namespace v1::store::postgres {
namespace {

using platform::sql::PgError;
using platform::sql::PgServerReport;

TEST(PostgresClientError, KeepsTheTextAndTheServerReport) {
  trc::ClientError client = into_client_error(PgError{"connection refused", std::nullopt});
  EXPECT_EQ(client.text, "connection refused");
  EXPECT_TRUE(client.causes.empty());
  EXPECT_FALSE(client.server_report);

  trc::ClientError server =
      into_client_error(PgError{"ERROR: refused", PgServerReport{"23505", "the detail", "the hint"}});
  EXPECT_EQ(server.text, "ERROR: refused");
  ASSERT_TRUE(server.server_report);
  EXPECT_EQ(server.server_report->code, "23505");
  EXPECT_EQ(server.server_report->number, std::nullopt);
  EXPECT_EQ(server.server_report->detail, "the detail");
  EXPECT_EQ(server.server_report->hint, "the hint");

  trc::ClientError bare = into_client_error(PgError{"ERROR: division by zero", PgServerReport{"22012", {}, {}}});
  ASSERT_TRUE(bare.server_report);
  EXPECT_EQ(bare.server_report->detail, std::nullopt);
  EXPECT_EQ(bare.server_report->hint, std::nullopt);
}

}  // namespace
}  // namespace v1::store::postgres
