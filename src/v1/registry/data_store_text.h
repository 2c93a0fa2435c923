// The reader and writer of a version 1 data store definition as JSON text:
// a store definition file (`--target` of run and verify, `--source` of
// rollback). The text is one DataStore whose "@type" names the back end:
//
//   text   := ws (object | array) ws
//   object := '{' member* '}'     -- "@type": name once, anywhere; the other
//                                    members form the back end's settings
//   array  := '[' name value* ']' -- the settings' fields in declaration order
//   name   := "RocksDb" | "Sqlite" | "FoundationDb" | "PostgreSql" | "MySql"
//
// The text is read in document order: "@type" given twice fails where the
// second one stands, a settings field given twice fails in the order the
// members are met, members that name no field are skipped. Errors found
// while the text is scanned (syntax, "@type" missing, repeated or naming no
// back end, "trailing characters") end with " at line L column C"; the
// errors of the settings reader carry no position.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "v1/registry/engine.h"
#include "v1/registry/schema/data_store.h"

namespace v1::registry::data_store {

// The definition a JSON text holds, or the first error met.
std::expected<schema::DataStore, ReadError> deserialize_text(std::string_view text);

// The JSON text of `store`: the JSON form (every field, keys in byte order,
// no white space), which deserialize_text reads back as the same value.
// Fails only with the JSON writer's error.
std::expected<std::string, std::string> to_json_text(const schema::DataStore& store);

}  // namespace v1::registry::data_store
