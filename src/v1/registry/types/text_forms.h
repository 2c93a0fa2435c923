// Text forms of date-times and IP networks in the version 1 registry. Both
// registry versions read and write them alike, so the routines are the 0.16
// registry's (v016/registry/types).
#pragma once

#include "v016/registry/types/datetime.h"
#include "v016/registry/types/ip.h"
#include "v1/registry/types/values.h"

namespace v1::registry::types {

// Seconds since the epoch from the lenient RFC 3339 text; nothing on failure.
using v016::registry::types::parse_datetime;
// "YYYY-MM-DDThh:mm:ssZ".
using v016::registry::types::format_datetime;
// The address alone for a full mask, else the address, "/" and the mask bits.
using v016::registry::types::format_ip_mask;
using v016::registry::types::parse_ip_mask;
using v016::registry::types::parse_ip_addr;
using v016::registry::types::format_ip_addr;
// Index bytes: the address bytes followed by the mask bytes.
using v016::registry::types::ip_mask_index_bytes;

}  // namespace v1::registry::types
