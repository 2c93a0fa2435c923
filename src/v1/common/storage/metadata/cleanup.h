// Removal of a document's metadata container with its quota, and the
// metadata size of an account, over the storage metadata keys:
//
//   sub-kind 0  account 0x0E 0x00 collection document        a document's container
//   sub-kind 1  owner 0x0E 0x01 charged collection document  a container charged to another account
//   sub-kind 3  charged 0x0E 0x03 owner collection           the charged index (no value)
//
// The tenant of an account comes from a lookup the caller supplies
// (`PrincipalTenants`), until the server's principal cache exists.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "v1/common/storage/metadata.h"
#include "v1/store/store.h"
#include "v1/store/write_batch.h"

namespace v1::common::storage::metadata {

using v1::common::storage::MetadataEntry;

// The containers a caller already knows for one collection of one account.
struct CollectionMetadata {
  std::vector<MetadataEntry> entries;  // sorted by document id
  std::optional<uint32_t> tenant;
  uint8_t collection = 0;
};

// An account id and that account's tenant, when the caller holds them.
struct AccountTenant {
  uint32_t account_id = 0;
  std::optional<uint32_t> tenant;
};

// The tenant of an account (nothing when it belongs to none).
class PrincipalTenants {
 public:
  virtual ~PrincipalTenants() = default;
  virtual v1::store::Result<std::optional<uint32_t>> tenant_of(uint32_t account_id) = 0;
};

namespace cleanup {

// From the pair when it names the account, else from `principals`.
v1::store::Result<std::optional<uint32_t>> account_tenant(PrincipalTenants& principals, const AccountTenant& pair,
                                                          uint32_t account_id);

// Adds to `batch` the removal of one document's container and the return of
// its bytes to the account's and the tenant's quota. A document missing from
// `known` is read from the store only when `stored_lookup` is not 0. The
// batch is changed only after the last read, so a failure leaves it as it was.
v1::store::Result<void> remove_document_metadata(const v1::store::Store& store, PrincipalTenants& principals,
                                                 const CollectionMetadata& known, v1::store::WriteBatch& batch,
                                                 uint32_t account_id, uint32_t document_id, AccountTenant pair,
                                                 uint8_t stored_lookup);

// The bytes of an account's own containers plus those charged to it.
v1::store::Result<uint64_t> account_metadata_size(const v1::store::Store& store, uint32_t account_id);

}  // namespace cleanup

namespace stored {

// Reads the stored container and, when it exists, adds its removal, putting
// the batch's account, collection and document selections back afterwards.
v1::store::Result<void> remove_stored_metadata(const v1::store::Store& store, v1::store::WriteBatch& batch,
                                               uint32_t account_id, uint8_t collection, uint32_t document_id,
                                               std::optional<uint32_t> tenant);

}  // namespace stored

namespace read {

// The (owner account, collection) pairs charged to `account_id`, in key order.
v1::store::Result<std::vector<std::pair<uint32_t, uint8_t>>> charged_collections(const v1::store::Store& store,
                                                                                 uint32_t account_id);

}  // namespace read

}  // namespace v1::common::storage::metadata
