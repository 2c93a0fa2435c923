// Text forms of date-times and IP networks in the version 1 registry. Both
// registry versions read and write them alike, so the routines are shared
// (generic/registry/types).
#pragma once

#include "generic/registry/types/datetime.h"
#include "generic/registry/types/ip.h"
#include "v1/registry/types/values.h"

namespace v1::registry::types {

// Seconds since the epoch from the lenient RFC 3339 text; nothing on failure.
using generic::registry::types::parse_datetime;
// "YYYY-MM-DDThh:mm:ssZ".
using generic::registry::types::format_datetime;
// The address alone for a full mask, else the address, "/" and the mask bits.
using generic::registry::types::format_ip_mask;
using generic::registry::types::parse_ip_mask;
using generic::registry::types::parse_ip_addr;
using generic::registry::types::format_ip_addr;
// Index bytes: the address bytes followed by the mask bytes.
using generic::registry::types::ip_mask_index_bytes;

}  // namespace v1::registry::types
