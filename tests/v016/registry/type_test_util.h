// Helpers of the case tables of structures and unions that are not kinds
// of their own (or whose kind is not registered yet): the engine's
// operations on one named schema type.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/hex.h"
#include "v016/registry/engine.h"
#include "v016/registry/pickle.h"

namespace v016::registry::testing {

using support::hex;
using support::concat;
using support::text_bytes;

template <class T>
class SchemaType {
 public:
  explicit SchemaType(std::string_view name) : type_(*desc::find_type(name)) {}

  const desc::TypeDesc& type() const { return type_; }

  // The stored form of `value` without a revision byte.
  std::vector<std::uint8_t> body(const T& value) const {
    pickle::Writer w;
    engine::encode(type_, &value, w);
    return w.take();
  }
  // A stored record: revision byte, then the value.
  std::vector<std::uint8_t> record(const T& value, std::uint8_t revision = 0) const {
    pickle::Writer w(revision);
    engine::encode(type_, &value, w);
    return pickle::compress(w.take());
  }
  // Decodes a stored record; nothing when it is corrupt.
  std::optional<T> decode(std::span<const std::uint8_t> stored) const {
    auto r = pickle::open(stored);
    if (!r) return std::nullopt;
    T out{};
    if (!engine::decode(type_, &out, *r)) return std::nullopt;
    return out;
  }
  std::optional<T> decode(std::string_view hex_text) const { return decode(hex(hex_text)); }
  // Decodes a value without a revision byte.
  std::optional<T> decode_body(std::string_view hex_text, std::uint8_t revision = 0) const {
    const auto bytes = hex(hex_text);
    pickle::Reader r(std::span<const std::uint8_t>(bytes), revision);
    T out{};
    if (!engine::decode(type_, &out, r)) return std::nullopt;
    return out;
  }

  T read(std::string_view json_text) const {
    T out{};
    auto err = engine::read_json(type_, *platform::json::parse(json_text), &out, engine::ReadContext{0});
    EXPECT_FALSE(err) << json_text << ": " << (err ? err->text() : "");
    return out;
  }
  std::string read_error(std::string_view json_text) const {
    T out{};
    auto err = engine::read_json(type_, *platform::json::parse(json_text), &out, engine::ReadContext{0});
    return err ? err->text() : std::string();
  }

  std::vector<std::string> findings(const T& value) const {
    ValidationErrors errors;
    engine::validate(type_, &value, errors);
    std::vector<std::string> out;
    for (const auto& e : errors) out.push_back(e.to_string());
    return out;
  }

  platform::json::Json value(T value) const { return engine::to_value(type_, &value).to_json(); }

 private:
  const desc::TypeDesc& type_;
};

}  // namespace v016::registry::testing
