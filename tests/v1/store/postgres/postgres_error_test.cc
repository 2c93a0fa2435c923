#include <gtest/gtest.h>

#include "v1/store/error_helpers.h"
#include "v1/store/postgres/postgres_error.h"

namespace v1::store::postgres {
namespace {

using store::testing::context_keys;
using store::testing::text_of;

TEST(PostgresError, PairsInOrder) {
  struct Case {
    const char* name;
    trc::ClientError in;
    std::vector<std::string> keys;
  };
  const Case cases[] = {
      {"unique violation, no detail or hint",
       {"duplicate key value", {}, trc::ServerReport{"23505", std::nullopt, std::nullopt, std::nullopt}},
       {"reason", "code"}},
      {"detail and hint", {"bad", {}, trc::ServerReport{"42P01", std::nullopt, "the detail", "the hint"}},
       {"reason", "code", "details", "causedBy"}},
      {"hint without detail", {"bad", {}, trc::ServerReport{"42P01", std::nullopt, std::nullopt, "the hint"}},
       {"reason", "code", "causedBy"}},
      {"raised by the client itself", {"connection closed", {"io"}, std::nullopt}, {"reason"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Error e = into_store_error(c.in);
    EXPECT_EQ(store::testing::event_name(e), "store.postgresql-error");
    EXPECT_EQ(context_keys(e), c.keys);
    EXPECT_EQ(text_of(e, trc::Key::Reason), c.in.text);
  }
  Error full = into_store_error(cases[1].in);
  EXPECT_EQ(text_of(full, trc::Key::Code), "42P01");
  EXPECT_EQ(text_of(full, trc::Key::Details), "the detail");
  EXPECT_EQ(text_of(full, trc::Key::CausedBy), "the hint");
  EXPECT_FALSE(into_store_error(std::optional<trc::ClientError>{}));
}

TEST(PostgresError, MapResultOfTakingAConnection) {
  struct Connection {
    int id;
  };
  auto ok = map_result<Connection>(Connection{7});
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->id, 7);

  auto timed_out = map_result<Connection>(std::unexpected(PoolError{std::string("timed out waiting")}));
  ASSERT_FALSE(timed_out);
  EXPECT_EQ(context_keys(timed_out.error()), (std::vector<std::string>{"reason"}));
  EXPECT_EQ(text_of(timed_out.error(), trc::Key::Reason), "timed out waiting");

  trc::ClientError client{"server refused", {}, trc::ServerReport{"28P01", std::nullopt, std::nullopt, std::nullopt}};
  auto refused = map_result<Connection>(std::unexpected(PoolError{client}));
  ASSERT_FALSE(refused);
  EXPECT_EQ(context_keys(refused.error()), (std::vector<std::string>{"reason", "code"}));
}

}  // namespace
}  // namespace v1::store::postgres
