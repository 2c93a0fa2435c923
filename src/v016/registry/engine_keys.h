// Index keys and the owning tenant over the descriptors (see engine.h for
// the other operations).
#pragma once

#include <optional>

#include "v016/registry/descriptor.h"
#include "v016/registry/index_key.h"

namespace v016::registry::engine {

// Adds the keys of the field rules of `value`.
void index_keys(const desc::TypeDesc& type, const void* value, IndexKeys& keys);

// The memberTenantId of a record (of its chosen variant for a union).
std::optional<std::uint64_t> member_tenant_id(const desc::TypeDesc& type, const void* value);

// The accountId of a record (of its chosen variant for a union): the id of
// an id field, the present id of an optional one; nothing when the record
// has no such field.
std::optional<std::uint64_t> account_id(const desc::TypeDesc& type, const void* value);

}  // namespace v016::registry::engine
