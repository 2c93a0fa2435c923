// Names by which JSON may give an enumeration value besides its own (the
// schema's `also_reads`); the value's own name stays the one written.
#pragma once

#include <string_view>

#include "generic/registry/descriptor.h"

namespace v016::registry::desc {

// The number of `name` in `e`, its own name or another name it also reads
// as; -1 when it names no value. Defined with the generated lookups.
int find_enum_value(const generic::registry::desc::EnumDesc& e, std::string_view name);

}  // namespace v016::registry::desc
