// Reading a store definition file: the JSON text of one version 1
// DataStore (its "@type" names the back end, its other members are that
// back end's settings), as given to --target of run and verify and to
// --source of rollback.
#pragma once

#include <expected>
#include <string>

#include "migrate/command_error.h"
#include "v1/registry/schema/data_store.h"

namespace migrate::commands {

// The definition the file at `path` holds. Errors (Failed, exit status 1):
// "cannot read {path}: {the operating system's text}" and
// "cannot parse {path}: {the reader's text}", with `path` as given; a
// definition failing its field checks (a required field missing or empty)
// "invalid store definition {path}: {finding}; {finding}...".
std::expected<v1::registry::schema::DataStore, CommandError> load_store_definition(const std::string& path);

}  // namespace migrate::commands
