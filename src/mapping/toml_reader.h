// A small typed reader over parsed TOML values for the mapping's built-in
// texts (rule texts and question catalogue). Each reader takes one value and
// gives a typed record or a ReadError carrying the message, the position of
// the offending value and the key path down to it.
//
// Messages (the found value described by describe_found):
//   "invalid type: {found}, expected {what}"    a value of the wrong kind
//   "invalid value: integer `{n}`, expected {what}"  an integer out of range
//   "unknown field `{key}`, expected {fields}"  a key no field of a record names
//   "missing field `{field}`"                   a required field never came
//   "invalid length {n}, expected {what}"       a positional record too short
//   "data did not match any variant of untagged enum {name}"
//
// Tables are walked in ascending byte order of their keys (the order in
// which toml++ keeps them), so with several faults the first key in that
// order is reported.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <toml++/toml.h>

#include "platform/toml/toml.h"

namespace mapping {

struct ReadError {
  ReadError() = default;
  explicit ReadError(std::string m) : message(std::move(m)) {}

  std::string message;
  uint32_t line = 0;    // 1-based; 0 while no position is known
  uint32_t column = 0;  // 1-based
  std::vector<std::string> path;  // keys from the top of the text down

  // Puts `key` at the front of the key path and takes the position of
  // `value` when the error has none yet.
  ReadError& within(std::string_view key, const ::toml::node& value);
  ReadError& at(const ::toml::node& value);
  platform::toml::ParseError to_parse_error() const { return {message, line, column}; }
};

template <class T>
using Read = std::expected<T, ReadError>;

// Stores a read value in `field`, or passes the error on.
template <class T>
Read<void> assign(T& field, Read<T> read) {
  if (!read) return std::unexpected(std::move(read.error()));
  field = std::move(*read);
  return {};
}

// What a value is, for "invalid type" messages: integer `5`, floating point
// `1.5`, boolean `true`, string "x", sequence, map.
std::string describe_found(const ::toml::node& value);

ReadError invalid_type(const ::toml::node& value, std::string_view expected);
ReadError untagged_mismatch(const ::toml::node& value, std::string_view record);
// The expected-fields text: `a`; `a` or `b`; one of `a`, `b`, `c`.
std::string expected_fields(std::initializer_list<std::string_view> fields);

Read<std::string> read_string(const ::toml::node& value);
Read<bool> read_bool(const ::toml::node& value);
Read<uint32_t> read_u32(const ::toml::node& value);
Read<uint8_t> read_u8(const ::toml::node& value);
Read<double> read_f64(const ::toml::node& value);
// "a sequence" for a value that is no array, "a string" for an element.
Read<std::vector<std::string>> read_strings(const ::toml::node& value);

// A table of entries read by `entry`, each error put under the entry's key.
// A value that is no table fails with "a map".
template <class V>
Read<std::map<std::string, V>> read_map(const ::toml::node& value,
                                        const std::function<Read<V>(const ::toml::node&)>& entry) {
  const auto* table = value.as_table();
  if (table == nullptr) return std::unexpected(invalid_type(value, "a map"));
  std::map<std::string, V> out;
  for (const auto& [key, item] : *table) {
    auto read = entry(item);
    if (!read) return std::unexpected(std::move(read.error().within(key.str(), item)));
    out.insert_or_assign(std::string(key.str()), std::move(*read));
  }
  return out;
}

// Walks the keys of a record written as a table: `field` is called with the
// index of the key in `fields` and its value; a key outside `fields` fails
// with the unknown-field message, listing the fields in declared order.
// Errors from `field` are put under the key.
Read<void> read_record(const ::toml::table& table, std::initializer_list<std::string_view> fields,
                       const std::function<Read<void>(std::size_t, const ::toml::node&)>& field);

ReadError missing_field(const ::toml::node& record, std::string_view field);

// The value of `key` in `table`, or null.
const ::toml::node* member(const ::toml::table& table, std::string_view key);

}  // namespace mapping
