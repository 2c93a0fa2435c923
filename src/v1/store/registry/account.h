// The owning account of a registry object: the value of its accountId
// property, for the kinds that carry one (archived items, masked e-mail
// addresses, OAuth grants, public keys, spam training samples and the
// account-scoped task variants); none for every other object.
#pragma once

#include <cstdint>
#include <optional>

#include "v1/registry/object.h"

namespace v1::store::registry {

// Read from the object's JSON form, where a kind (or task variant) without
// the property has no "accountId" member and an absent one is null.
std::optional<uint64_t> object_account_id(const v1::registry::Object& object);

}  // namespace v1::store::registry
