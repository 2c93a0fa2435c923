// A parameter or result column of a lookup query, and the result rows.
// Variants in their declared order: Integer, Bool, Float, Text, Blob, Null.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "v016/store/bytes.h"

namespace generic::trc {
class DiagWriter;
}  // namespace generic::trc

namespace v016::store {

using LookupValue = std::variant<int64_t, bool, double, std::string, Bytes, std::monostate>;
using LookupRow = std::vector<LookupValue>;
using LookupRows = std::vector<LookupRow>;

// Diagnostic form of a query argument: Integer(-7), Bool(false), Float(0.5),
// Text("abc"), Blob([1, 2, 255]), Null.
void diag(generic::trc::DiagWriter& w, const LookupValue& value);

}  // namespace v016::store
