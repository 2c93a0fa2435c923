// The generic value of a registry object: a small tree of nulls, booleans,
// numbers, identifiers, texts and keyed entries that mirrors the object's
// JSON form. It is built from a typed object (Object::to_value) and
// rendered as JSON at once (to_json).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/json/json.h"
#include "v016/registry/object_type.h"
#include "v016/types/blob_id.h"

namespace v016::registry {

// Unsigned, Signed or Float; the kind follows the schema type, not the value.
struct JsonNumber {
  std::variant<std::uint64_t, std::int64_t, double> value;
  friend bool operator==(const JsonNumber&, const JsonNumber&) = default;
};

// An identifier kept in its own form until it is rendered as text.
struct JsonId {
  struct Reference {
    std::string text;
    friend bool operator==(const Reference&, const Reference&) = default;
  };
  std::variant<std::uint64_t, v016::types::BlobId, Reference> value;
  friend bool operator==(const JsonId&, const JsonId&) = default;
};

// A property id, or a free text (the keys of sets, maps and object lists).
struct JsonKey {
  std::variant<Property, std::string> value;

  std::string_view text() const;
  friend bool operator==(const JsonKey&, const JsonKey&) = default;
};

class JsonValue {
 public:
  struct Null {
    friend bool operator==(Null, Null) = default;
  };
  using Array = std::vector<JsonValue>;
  using Entry = std::pair<JsonKey, JsonValue>;
  using Object = std::vector<Entry>;

  JsonValue() : v_(Null{}) {}
  static JsonValue null() { return JsonValue(); }
  static JsonValue boolean(bool b) { return JsonValue(b); }
  static JsonValue unsigned_number(std::uint64_t n) { return JsonValue(JsonNumber{n}); }
  static JsonValue signed_number(std::int64_t n) { return JsonValue(JsonNumber{n}); }
  static JsonValue float_number(double d) { return JsonValue(JsonNumber{d}); }
  static JsonValue id(std::uint64_t id) { return JsonValue(JsonId{id}); }
  static JsonValue blob_id(v016::types::BlobId b) { return JsonValue(JsonId{std::move(b)}); }
  static JsonValue string(std::string s) { return JsonValue(std::move(s)); }
  static JsonValue array(Array a) { return JsonValue(std::move(a)); }
  static JsonValue object(Object o = {}) { return JsonValue(std::move(o)); }

  bool is_null() const { return std::holds_alternative<Null>(v_); }
  const Object* as_object() const { return std::get_if<Object>(&v_); }
  Object* as_object() { return std::get_if<Object>(&v_); }
  const std::string* as_string() const { return std::get_if<std::string>(&v_); }
  std::string* as_string() { return std::get_if<std::string>(&v_); }

  // Appends an entry. REQUIRES: this is an Object.
  void push(JsonKey key, JsonValue value);
  void push(Property p, JsonValue value) { push(JsonKey{p}, std::move(value)); }
  void push(std::string key, JsonValue value) { push(JsonKey{std::move(key)}, std::move(value)); }

  // The JSON value: objects keyed by property name or text (a later equal
  // key replaces an earlier one), ids as base-32 texts, non-finite floats as
  // null, non-negative signed numbers as unsigned ones.
  platform::json::Json to_json() const;

  // The text an identifier is rendered as.
  static std::string element_to_string(const JsonId& id);

  friend bool operator==(const JsonValue&, const JsonValue&) = default;

 private:
  using Variant = std::variant<Null, bool, JsonNumber, JsonId, std::string, Array, Object>;
  template <class T>
  explicit JsonValue(T v) : v_(std::move(v)) {}

  Variant v_;
};

}  // namespace v016::registry
