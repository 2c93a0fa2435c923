// Helpers of the per-kind case tables: JSON in, stored bytes out, findings
// and generic values.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/hex.h"
#include "v016/registry/engine.h"
#include "v016/registry/object.h"
#include "v016/registry/secrets.h"

namespace v016::registry::testing {

using support::hex;
using support::concat;
using support::text_bytes;

inline platform::json::Json parse(std::string_view text) { return *platform::json::parse(text); }

// Reads the text as a file reader does: a field given twice is refused.
inline std::expected<Object, ReadError> read_text(std::string_view kind, std::string_view json_text) {
  platform::json::DuplicateKeys duplicates;
  auto value = platform::json::parse(json_text, duplicates);
  EXPECT_TRUE(value) << json_text;
  return json::deserialize_object(*ObjectType::parse(kind), *value, &duplicates);
}

// Reads `json_text` as `kind`; fails the test on a read error.
inline Object read(std::string_view kind, std::string_view json_text) {
  auto o = read_text(kind, json_text);
  EXPECT_TRUE(o) << json_text << ": " << (o ? "" : o.error().text());
  return o ? *o : *Object::make(*ObjectType::parse(kind));
}

// The read error of `json_text`, or "" when it reads.
inline std::string read_error(std::string_view kind, std::string_view json_text) {
  auto o = read_text(kind, json_text);
  return o ? std::string() : o.error().text();
}

inline std::vector<std::string> findings(const Object& o) {
  ValidationErrors errors;
  o.validate(errors);
  std::vector<std::string> out;
  for (const auto& e : errors) out.push_back(e.to_string());
  return out;
}

inline bool decodes(std::string_view kind, std::string_view hex_text) {
  return pickle::decode_object(*ObjectType::parse(kind), hex(hex_text)).has_value();
}

inline Object decode(std::string_view kind, std::string_view hex_text) {
  auto o = pickle::decode_object(*ObjectType::parse(kind), hex(hex_text));
  EXPECT_TRUE(o) << hex_text;
  return o ? *o : *Object::make(*ObjectType::parse(kind));
}

// The generic value as Object::to_value makes it (secrets in clear).
inline platform::json::Json value_json(Object o) { return std::move(o).to_value().to_json(); }

// The generic value of the record outside a whole-object conversion, where
// secrets are masked unless the environment shows them.
inline platform::json::Json masked_value_json(Object o) {
  return engine::to_value(*o.descriptor().type, o.record()).to_json();
}

}  // namespace v016::registry::testing
