// The writer of a DataStore as JSON text, the form of a store definition
// file that the store's registry keeps in its local registry file (read
// back by data_store::deserialize_value):
//
//   text := '{' "@type":name (',' entry)* '}'   -- no white space
//   entry: every field of the back end's settings, in declaration order,
//          never left out (null for no value); durations in milliseconds;
//          read replicas as an object keyed by their numbers in decimal;
//          secrets as {"@type":kind[,"secret"|"variableName"|"filePath":text]}
//
// A Value secret is written as its text: the file is the store's own
// configuration, and reading it back must give the secret.
#pragma once

#include <expected>
#include <span>
#include <string>

#include "v016/registry/json_object_writer.h"
#include "v016/registry/schema/store.h"

namespace v016::registry::data_store {

// The JSON text of `store`, or the JSON writer's error.
std::expected<std::string, std::string> to_json_text(const schema::DataStore& store);

// Entry writers of the settings, each appending one entry to `w`.
json_writer::WriteResult write_read_replicas(json_writer::ObjectWriter& w,
                                             std::span<const types::Item<schema::PostgreSqlSettings>> replicas);
json_writer::WriteResult write_read_replicas(json_writer::ObjectWriter& w,
                                             std::span<const types::Item<schema::MySqlSettings>> replicas);
json_writer::WriteResult write_recycling_method(json_writer::ObjectWriter& w, std::uint16_t method);
json_writer::WriteResult write_secret(json_writer::ObjectWriter& w, std::string_view key,
                                      const schema::SecretKeyOptional& secret);

}  // namespace v016::registry::data_store
