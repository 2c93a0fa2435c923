#include "v1/trc/store_errors.h"

#include <gtest/gtest.h>

#include "v1/trc/aggregate_row.h"

namespace v1::trc {
namespace {

TEST(StoreErrorsTest, Conversions) {
  ClientError with_causes{"Table 'x' doesn't exist", {"cause one"}, ServerReport{"42S02", 1146, {}, {}}};
  struct Case {
    const char* what;
    Error error;
    std::string_view text;
    size_t pairs;
  };
  Case cases[] = {
      {"mysql error keeps only its own text", mysql_error_into_trc(std::move(with_causes)),
       "MySQL error (store.mysql-error): reason = Table 'x' doesn't exist", 1},
      {"mysql column conversion", mysql_error_into_trc(ClientError{"Couldn't convert the value `Bytes(\"x\")`", {}, {}}),
       "MySQL error (store.mysql-error): reason = Couldn't convert the value `Bytes(\"x\")`", 1},
      {"sqlite type mismatch", sqlite_error_into_trc("Invalid column type Blob at index: 1, name: v"),
       "SQLite error (store.sqlite-error): reason = Invalid column type Blob at index: 1, name: v", 1},
      {"local registry write", local_write_error("No space left on device (os error 28)", "v1/store/registry.cc:12"),
       "Local registry write error (registry.local-write-error): causedBy = v1/store/registry.cc:12, "
       "reason = No space left on device (os error 28)",
       2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.error.to_string(), c.text) << c.what;
    EXPECT_EQ(c.error.event().keys.size(), c.pairs) << c.what;
  }
  const Error e = local_write_error("x", "y.cc:1");
  EXPECT_EQ(e.event_type().category(), 32);
  EXPECT_EQ(e.event_type().code(), 49);
  EXPECT_EQ(e.event().keys.front().first, Key::CausedBy);
  EXPECT_EQ(e.event().keys.back().first, Key::Reason);
}

TEST(AggregateRowTest, UndecodableRowEvent) {
  const std::vector<uint8_t> key = {0x01, 0x02};
  const Error e = undecodable_aggregate_row(77, key, "v1/smtp/reporting/aggregate.cc:40");
  EXPECT_EQ(e.to_string(),
            "Data corruption detected (store.data-corruption): key = AQI=, "
            "causedBy = v1/smtp/reporting/aggregate.cc:40, id = 77, details = Undecodable aggregate report row");
  ASSERT_EQ(e.event().keys.size(), 4u);
  EXPECT_EQ(e.event().keys[0].first, Key::Key);
  EXPECT_EQ(e.event().keys[1].first, Key::CausedBy);
  EXPECT_EQ(e.event().keys[2].first, Key::Id);
  EXPECT_EQ(e.event().keys[2].second.kind(), Value::Kind::UInt);
  EXPECT_EQ(e.event().keys[3].first, Key::Details);
  EXPECT_EQ(e.event().find(Key::Value), nullptr);

  const Error empty = undecodable_aggregate_row(1, {}, "a.cc:1");
  EXPECT_EQ(std::get<Value::Bytes>(empty.event().keys[0].second.variant()).size(), 0u);
}

}  // namespace
}  // namespace v1::trc
