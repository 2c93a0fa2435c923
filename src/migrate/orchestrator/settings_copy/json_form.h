// The one text form of a JSON value whose bytes matter (fingerprints kept in
// the state database, JSON text the settings copy keeps), the fingerprint
// itself, and the list of fields in which two JSON objects differ.
//
//   value   := "null" | "true" | "false" | integer | float | string | array | object
//   integer := ["-"] digits                         (signed or unsigned 64-bit)
//   float   := shortest round-trip decimal in the Ryu layout ("1.0", "0.1",
//              "1e16", "1.5e-7"); not finite: "null"
//   string  := '"' chars '"'  with \" \\ \b \t \n \f \r, other bytes < 0x20 as
//              \u00xx (lowercase hex), everything else as is (UTF-8, "/")
//   array   := "[" [value {"," value}] "]"
//   object  := "{" [string ":" value {"," string ":" value}] "}"   members in
//              ascending byte order of their keys
// No white space anywhere.
#pragma once

#include <string>

#include "platform/json/json_fwd.h"
#include "state/content_hash.h"

namespace migrate::orchestrator::settings_copy {

// Appends the canonical text of `value` to `out`.
void write_canonical_json(std::string& out, const platform::json::Json& value);

// Appends a float in the Ryu layout: the shortest digits that read back as
// `value`, written as plain decimals (an integral value keeps ".0") when the
// decimal exponent lies in (-5, 16], else in exponent form; "null" when not finite.
void write_canonical_float(std::string& out, double value);

// Clears `buffer`, writes the canonical text of `value` into it and returns
// its content hash. The buffer keeps its capacity for the next call.
state::ContentHash json_fingerprint(const platform::json::Json& value, std::string& buffer);

// The names of the members in which objects `a` and `b` differ: those of `a`
// (key order) missing from `b` or with another value, then those only `b`
// has, joined with ", "; "no field" when there are none or when either value
// is not an object. Numbers compare by kind: 1 and 1.0 differ.
std::string json_field_differences(const platform::json::Json& a, const platform::json::Json& b);

}  // namespace migrate::orchestrator::settings_copy
