// The text of the local registry file: the DataStore object as compact JSON
// whose members keep the order in which the schema declares the fields,
// with the variant's name in front:
//
//   text    := object
//   object  := '{' "@type":name (',' member)* '}'  -- a union value
//            | '{' (member (',' member)*)? '}'     -- a structure value
//   member  := '"' field '"' ':' value               -- every field, declaration order
//   value   := object | null | array | items | scalar
//   array   := '[' (value (',' value)*)? ']'         -- a list, in list order
//   items   := '{' ('"' n '"' ':' value ...)? '}'    -- numbered items, in list order,
//                                                      keyed by their number in decimal
//   scalar  := the registry JSON form of the value (durations in whole
//              milliseconds, enumerations by name, sets as objects of true)
//
// No white space, no trailing newline; an absent optional value is null,
// never left out. A secret is written as it is held (the file is the
// server's own configuration: reading it back must give the secret).
#pragma once

#include <expected>
#include <string>

#include "v1/registry/object.h"

namespace v1::store::registry {

// The file text of `object`, or the JSON writer's message (a text that is
// not valid UTF-8).
std::expected<std::string, std::string> local_file_text(const v1::registry::Object& object);

}  // namespace v1::store::registry
