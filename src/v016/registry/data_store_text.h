// The reader of a version 0.16 data store definition as JSON text: a store
// definition file, or the store's local registry file, which holds the same
// text. The text is one DataStore whose "@type" names the back end:
//
//   text := ws (object | array) ws
//   object := '{' member* '}'     -- "@type": name once, anywhere; the other
//                                    members form the back end's settings
//   array  := '[' name value* ']' -- the settings' fields in declaration order
//
// Errors found while the text is scanned (syntax, "@type" missing, repeated
// or naming no back end, "trailing characters") end with " at line L column
// C"; the errors of the settings reader carry no position.
#pragma once

#include <cstdint>
#include <expected>
#include <string_view>

#include "generic/registry/read_error.h"
#include "platform/json/json_fwd.h"
#include "v016/registry/common_names.h"
#include "v016/registry/schema/store.h"

namespace v016::registry::data_store {

std::expected<schema::DataStore, ReadError> deserialize_value(std::string_view text);

// The back end that a variant name (from_name) or a JSON value
// (from_value) selects, schema::DataStore::kRocksDb to kMySql. Names
// compare byte for byte: any other text is the unknown-variant error
// listing the five names; a JSON value that is not a string is the
// invalid-type error expecting "variant identifier". The version 1 readers
// of the same five names use it too.
std::expected<std::uint16_t, ReadError> from_name(std::string_view name);
std::expected<std::uint16_t, ReadError> from_value(const platform::json::Json& value);

}  // namespace v016::registry::data_store
