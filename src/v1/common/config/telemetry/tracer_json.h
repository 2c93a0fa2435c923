// The members the shared tracer properties contribute to a tracer's compact
// JSON text, whose settings hash (settings_hash.h) is the tracer's id. They
// follow the registry's JSON form: camelCase keys, no white space, members in
// the order written, stored order inside maps and lists.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "v1/trc/event_type.h"

namespace v1::common::config::telemetry {

// Appends "key":value members to one JSON object.
class JsonObjectWriter {
 public:
  void raw_member(std::string_view key, std::string_view json);
  // The object text so far, closed.
  std::string finish() const { return text_ + "}"; }

 private:
  std::string text_ = "{";
};

// A secret: its value, or where to read it.
struct SecretKey {
  enum class Kind : std::uint8_t { Value, EnvironmentVariable, File };
  Kind kind = Kind::Value;
  std::string text;  // the secret, the variable's name or the file's path
};
struct HttpAuth {
  enum class Kind : std::uint8_t { Unauthenticated, Basic, Bearer };
  Kind kind = Kind::Unauthenticated;
  std::string username;  // Basic
  SecretKey secret;      // Basic: the secret; Bearer: the token
};

// level: 0 error, 1 warn, 2 info, 3 debug, 4 trace.
void write_level(JsonObjectWriter& w, std::uint8_t level);
void write_events(JsonObjectWriter& w, std::span<const v1::trc::EventType> events);
// policy: 0 include, 1 exclude.
void write_events_policy(JsonObjectWriter& w, std::uint8_t policy);
void write_http_headers(JsonObjectWriter& w, const std::vector<std::pair<std::string, std::string>>& headers);
void write_http_auth(JsonObjectWriter& w, const HttpAuth& auth);
// The JSON value of a secret key.
std::string write_secret_key(const SecretKey& key);

}  // namespace v1::common::config::telemetry
