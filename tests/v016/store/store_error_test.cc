#include "v016/store/store_error.h"

#include <gtest/gtest.h>

#include "error_helpers.h"

namespace v016::store {
namespace {

using testing::context_keys;
using testing::event_name;
using testing::text_of;

TEST(StoreErrorTest, Constructors) {
  const Error plain = store_error(trc::StoreEvent::NotConfigured);
  EXPECT_EQ(event_name(plain), "store.not-configured");
  EXPECT_TRUE(context_keys(plain).empty());

  const Error fs = filesystem_error_into_trc("No such file or directory");
  EXPECT_EQ(event_name(fs), "store.filesystem-error");
  EXPECT_EQ(text_of(fs, trc::Key::Reason), "No such file or directory");

  const Error lost = channel_closed();
  EXPECT_EQ(event_name(lost), "server.thread-error");
  EXPECT_EQ(context_keys(lost), (std::vector<std::string>{"reason"}));
  EXPECT_EQ(text_of(lost, trc::Key::Reason), "channel closed");

  const Error mysql = mysql_error_into_trc(ClientError{"Lock wait timeout", {"inner"}, std::nullopt});
  EXPECT_EQ(context_keys(mysql), (std::vector<std::string>{"reason"}));
}

TEST(StoreErrorTest, ErrorChainText) {
  EXPECT_EQ(format_error_chain(ClientError{"x", {"y", "", "y"}, std::nullopt}), "x: y");
  EXPECT_EQ(format_error_chain(ClientError{"yx", {"x"}, std::nullopt}), "yx");
  EXPECT_EQ(format_error_chain(ClientError{"x", {"y", "z"}, std::nullopt}), "x: y: z");
}

TEST(StoreErrorTest, PostgresServerReports) {
  const Error with_hint = postgres_error_into_trc(
      ClientError{"db error", {"ERROR: relation \"p\" does not exist"}, ServerReport{"42P01", std::nullopt, std::nullopt, "create it"}});
  EXPECT_EQ(event_name(with_hint), "store.postgresql-error");
  EXPECT_EQ(context_keys(with_hint), (std::vector<std::string>{"reason", "code", "causedBy"}));
  EXPECT_EQ(text_of(with_hint, trc::Key::Reason), "db error: ERROR: relation \"p\" does not exist");
  EXPECT_EQ(text_of(with_hint, trc::Key::Code), "42P01");
  const Error pool = postgres_error_into_trc(ClientError{"timed out", {}, std::nullopt});
  EXPECT_EQ(context_keys(pool), (std::vector<std::string>{"reason"}));
}

}  // namespace
}  // namespace v016::store
