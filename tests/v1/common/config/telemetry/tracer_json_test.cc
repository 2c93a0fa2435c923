#include "v1/common/config/telemetry/tracer_json.h"

#include <gtest/gtest.h>

#include "v1/common/config/telemetry/settings_hash.h"

namespace v1::common::config::telemetry {
namespace {

using v1::trc::EventType;

TEST(TracerJson, SharedMembers) {
  const EventType a = *EventType::try_parse("acme.auth-start");
  const EventType b = *EventType::try_parse("acme.auth-completed");
  JsonObjectWriter w;
  write_level(w, 3);
  const EventType events[] = {a, b};
  write_events(w, events);
  write_events_policy(w, 1);
  write_http_headers(w, {{"X-B", "2"}, {"X-A", "\"1\""}});
  write_http_auth(w, {HttpAuth::Kind::Basic, "user", {SecretKey::Kind::EnvironmentVariable, "TOKEN_VAR"}});
  EXPECT_EQ(w.finish(),
            R"({"level":"debug","events":{"acme.auth-start":true,"acme.auth-completed":true},"eventsPolicy":"exclude",)"
            R"("httpHeaders":{"X-B":"2","X-A":"\"1\""},"httpAuth":{"@type":"Basic","username":"user","secret":)"
            R"({"@type":"EnvironmentVariable","variableName":"TOKEN_VAR"}}})");
}

TEST(TracerJson, EmptyEventsAndAuthForms) {
  JsonObjectWriter w;
  write_events(w, {});
  write_http_auth(w, {});
  EXPECT_EQ(w.finish(), R"({"events":{},"httpAuth":{"@type":"Unauthenticated"}})");
  EXPECT_EQ(write_secret_key({SecretKey::Kind::Value, "s3"}), R"({"@type":"Value","secret":"s3"})");
  EXPECT_EQ(write_secret_key({SecretKey::Kind::File, "/run/key"}), R"({"@type":"File","filePath":"/run/key"})");
  JsonObjectWriter bearer;
  write_http_auth(bearer, {HttpAuth::Kind::Bearer, "", {SecretKey::Kind::Value, "t"}});
  EXPECT_EQ(bearer.finish(), R"({"httpAuth":{"@type":"Bearer","bearerToken":{"@type":"Value","secret":"t"}}})");
}

TEST(TracerJson, OrderChangesTheIdentifier) {
  const EventType a = *EventType::try_parse("acme.auth-start");
  const EventType b = *EventType::try_parse("acme.auth-completed");
  JsonObjectWriter ab, ba;
  const EventType first[] = {a, b};
  const EventType second[] = {b, a};
  write_events(ab, first);
  write_events(ba, second);
  EXPECT_NE(settings_hash(ab.finish()), settings_hash(ba.finish()));
}

}  // namespace
}  // namespace v1::common::config::telemetry
