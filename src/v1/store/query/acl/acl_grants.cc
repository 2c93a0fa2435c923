#include "v1/store/query/acl/acl_grants.h"

#include "platform/codec/fixed.h"
#include "v1/store/key_reader.h"

namespace v1::store::query::acl {

ScanFn grants_closure(uint32_t account_id, std::vector<AclGrant>& out) {
  return [account_id, &out](ByteView key, ByteView value) -> Result<bool> {
    auto owner = deserialize_be_u32(key, 4);
    if (!owner) return std::unexpected(std::move(owner.error()));
    if (*owner != account_id) return true;
    const uint32_t grantee = platform::codec::decode_fixed_be<uint32_t>(key.data());
    if (key.size() == 8) return std::unexpected(Error(trc::StoreEvent::DataCorruption).caused_by(TW_TRC_LOCATION));
    const uint8_t collection = std::min<uint8_t>(key[8], 15);
    auto document = deserialize_be_u32(key, 9);
    if (!document) return std::unexpected(std::move(document.error()));
    if (value.size() != 8) return std::unexpected(Error(trc::StoreEvent::DataCorruption).caused_by(TW_TRC_LOCATION));
    out.push_back({grantee, *owner, collection, *document, platform::codec::decode_fixed_be<uint64_t>(value.data())});
    return true;
  };
}

}  // namespace v1::store::query::acl
