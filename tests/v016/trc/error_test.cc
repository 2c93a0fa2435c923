#include "v016/trc/error.h"

#include <gtest/gtest.h>

#include "v016/trc/store_errors.h"

namespace v016::trc {
namespace {

TEST(ErrorTest, TextForms) {
  const std::vector<uint8_t> key = {'a', 'b', 'c'};
  struct Case {
    const char* what;
    Error error;
    std::string_view text;
  };
  Case cases[] = {
      {"no context", Error(RegistryEvent::DeserializationError),
       "Registry deserialization error (registry.deserialization-error)"},
      {"one pair", Error(StoreEvent::NotFound).ctx(Key::Key, Value::string("abc")),
       "Record not found in database (store.not-found): key = abc"},
      {"corrupted key without value", Error::corrupted_key(key, std::nullopt, "v016/store/k.cc:3"),
       "Data corruption detected (store.data-corruption): key = YWJj, causedBy = v016/store/k.cc:3"},
      {"raised without context", into_err(StoreEvent::NotConfigured), "Store not configured (store.not-configured)"},
      {"same description, other name", Error(SmtpEvent::Ehlo), "SMTP EHLO command (smtp.ehlo)"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.error.to_string(), c.text) << c.what;

  const Error e = Error::corrupted_key(key, std::nullopt, "x:1");
  EXPECT_EQ(e.event_type().category(), 37);
  EXPECT_EQ(e.event_type().code(), 511);
  EXPECT_EQ(into_err(StoreEvent::AssertValueFailed).event().keys.capacity(), 5u);
  EXPECT_EQ(generic::trc::diag_string(Error(StoreEvent::MysqlError).reason("T")),
            "Error(Event { inner: Store(MysqlError), keys: [(Reason, String(\"T\"))] })");
}

TEST(ErrorTest, NestedErrorsAreOfTheSameVersion) {
  const Error e = Error(StoreEvent::UnexpectedError).ctx(Key::Reason, Value::event(into_err(StoreEvent::NotFound)));
  EXPECT_EQ(e.to_string(),
            "Unexpected store error (store.unexpected-error): reason = {Record not found in database (store.not-found)}");
}

TEST(StoreErrorsTest, ErrorChain) {
  struct Case {
    std::string_view text;
    std::vector<std::string> causes;
    std::string_view chain;
  };
  const Case cases[] = {
      {"db error", {"ERROR: relation \"t\" does not exist"}, "db error: ERROR: relation \"t\" does not exist"},
      {"error: timed out", {"timed out"}, "error: timed out"},
      {"C", {"", "R"}, "C: R"},
      {"C", {"R", "S"}, "C: R: S"},
      {"C", {}, "C"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_error_chain(c.text, c.causes), c.chain) << c.chain;
}

TEST(StoreErrorsTest, Conversions) {
  struct Case {
    const char* what;
    Error error;
    std::string_view text;
    std::vector<Key> keys;
  };
  Case cases[] = {
      {"postgres worked example", postgres_error_into_trc({"C", {"R"}, ServerReport{"42P01", {}, {}, {}}}),
       "PostgreSQL error (store.postgresql-error): reason = C: R, code = 42P01",
       {Key::Reason, Key::Code}},
      {"postgres with detail and hint",
       postgres_error_into_trc({"db error", {"ERROR: duplicate key"},
                                ServerReport{"23505", {}, "Key (id)=(1) already exists.", "Drop the row."}}),
       "PostgreSQL error (store.postgresql-error): reason = db error: ERROR: duplicate key, code = 23505, "
       "details = Key (id)=(1) already exists., causedBy = Drop the row.",
       {Key::Reason, Key::Code, Key::Details, Key::CausedBy}},
      {"postgres with hint only", postgres_error_into_trc({"C", {"R"}, ServerReport{"42601", {}, {}, "H"}}),
       "PostgreSQL error (store.postgresql-error): reason = C: R, code = 42601, causedBy = H",
       {Key::Reason, Key::Code, Key::CausedBy}},
      {"postgres connection failure", postgres_error_into_trc({"error connecting", {"connection refused"}, {}}),
       "PostgreSQL error (store.postgresql-error): reason = error connecting: connection refused",
       {Key::Reason}},
      {"postgres cause already at the end", postgres_error_into_trc({"error: broken pipe", {"broken pipe"}, {}}),
       "PostgreSQL error (store.postgresql-error): reason = error: broken pipe",
       {Key::Reason}},
      {"s3 repeats every cause", s3_error_into_trc({"request failed: timeout", {"timeout", ""}, {}}),
       "S3 error (store.s3-error): reason = request failed: timeout: timeout: ",
       {Key::Reason}},
      {"mysql", mysql_error_into_trc({"Lost connection", {"io"}, ServerReport{"HY000", 2013, {}, {}}}),
       "MySQL error (store.mysql-error): reason = Lost connection",
       {Key::Reason}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.error.to_string(), c.text) << c.what;
    std::vector<Key> keys;
    for (const auto& [k, v] : c.error.event().keys) {
      keys.push_back(k);
      EXPECT_EQ(v.kind(), Value::Kind::String);
    }
    EXPECT_EQ(keys, c.keys) << c.what;
    EXPECT_EQ(c.error.event().keys.capacity(), 5u) << c.what;
  }
}

}  // namespace
}  // namespace v016::trc
