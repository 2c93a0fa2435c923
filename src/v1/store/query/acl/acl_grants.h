// Collecting the access grants one account has given on its items, from
// the access-control entries of subspace 'a':
//
//   key   := grantee:u32be owner:u32be collection:u8 document:u32be
//   value := permissions:u64be                                   (8 bytes)
#pragma once

#include <cstdint>
#include <vector>

#include "v1/store/backend.h"

namespace v1::store::query::acl {

struct AclGrant {
  uint32_t grantee_account_id = 0;
  uint32_t account_id = 0;
  uint8_t collection = 0;  // 15 for every number from 15 up
  uint32_t document_id = 0;
  uint64_t permissions = 0;
  friend bool operator==(const AclGrant&, const AclGrant&) = default;
};

// The per-row step of a scan over access-control entries: keeps, in scan
// order, the entries owned by `account_id`; others cost one 4-byte read.
// An entry of the owner that is too short, or whose value is not 8 bytes,
// is "store.data-corruption".
ScanFn grants_closure(uint32_t account_id, std::vector<AclGrant>& out);

}  // namespace v1::store::query::acl
