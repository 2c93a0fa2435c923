// Key: the key of a version 1 telemetry context pair, a 16-bit number with a
// camelCase name ("causedBy"). Keys 0 to 65 are those of version 0.16.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "v1/trc/key_ids.h"

namespace generic::trc {
class DiagWriter;
}  // namespace generic::trc

namespace v1::trc {

using generic::trc::DiagWriter;

// The key's name, a static text.
std::string_view key_name(Key key);
// The key whose name equals `name` byte for byte (case-sensitive).
std::optional<Key> try_parse_key(std::string_view name);
// The name with a capital first letter: CausedBy.
void diag(DiagWriter& w, Key key);

}  // namespace v1::trc
