#include "v016/store/scan_callbacks.h"

#include <algorithm>

#include "generic/trc/location.h"
#include "platform/codec/fixed.h"
#include "platform/hash/xxh3.h"
#include "platform/text/utf8.h"
#include "v016/store/archive_access.h"
#include "v016/store/key_reader.h"
#include "v016/store/search/search_index.h"
#include "platform/text/utf8.h"
#include "generic/trc/location.h"

namespace v016::store {
namespace {

using v016::trc::Key;
using v016::trc::Value;

// An offset that makes the readers fail for a key shorter than `width`.
std::size_t last(ByteView key, std::size_t width) { return key.size() >= width ? key.size() - width : key.size(); }

}  // namespace

IterateCallback blob_links_closure(uint8_t collection, std::vector<BlobLink>& links) {
  return [collection, &links](ByteView key, ByteView value) -> Result<bool> {
    auto document = deserialize_be_u32(key, last(key, 4));
    if (!document) return std::unexpected(std::move(document.error()));
    auto archive = Archive::unpack(value);
    if (!archive) return std::unexpected(std::move(archive.error()));
    std::size_t hash_at;
    ArchivedType type;
    switch (collection) {
      case 0:
        type = ArchivedType::EmailMetadata;
        hash_at = 16;
        break;
      case 5:
        type = ArchivedType::SieveScript;
        hash_at = 8;
        break;
      case 12:
        type = ArchivedType::FileNode;
        hash_at = 28;
        break;
      default:
        return true;
    }
    auto root = archive->access(type);
    if (!root) return std::unexpected(std::move(root.error()));
    if (collection == 12 && root->data()[24] != 1) return true;
    BlobLink link{*document, collection, {}};
    std::copy_n(root->data() + hash_at, 32, link.hash.begin());
    links.push_back(link);
    return true;
  };
}

IterateCallback acl_grants_closure(uint32_t account_id, std::set<uint32_t>& grantees, std::vector<AccessGrant>& grants) {
  return [account_id, &grantees, &grants](ByteView key, ByteView) -> Result<bool> {
    auto owner = deserialize_be_u32(key, 4);
    if (!owner) return std::unexpected(std::move(owner.error()));
    if (*owner != account_id) return true;
    const uint32_t grantee = *deserialize_be_u32(key, 0);
    grantees.insert(grantee);
    if (key.size() <= 8) {
      return std::unexpected(Error(v016::trc::StoreEvent::DataCorruption).caused_by(TW_TRC_LOCATION));
    }
    auto document = deserialize_be_u32(key, 9);
    if (!document) return std::unexpected(std::move(document.error()));
    grants.push_back(AccessGrant{grantee, 0, account_id, *document, std::min<uint8_t>(key[8], 14)});
    return true;
  };
}

Result<void> acl_query(const Store& store, uint32_t account_id, std::set<uint32_t>& grantees,
                       std::vector<AccessGrant>& grants) {
  auto params = IterateParams::range(ValueKey{0, 0, 0, ValueClass::Acl{0}},
                                     ValueKey{0xFFFFFFFF, 0xFF, 0xFFFFFFFF, ValueClass::Acl{0xFFFFFFFF}})
                    .keys_only();
  return store.iterate(params, acl_grants_closure(account_id, grantees, grants));
}

IterateCallback search_index_closure(uint8_t index, std::vector<WriteBatch>& batches) {
  return [index, &batches](ByteView key, ByteView value) -> Result<bool> {
    auto archive = Archive::unpack(value);
    if (!archive) return std::unexpected(std::move(archive.error()));
    auto root = archive->access(ArchivedType::TermIndex);
    if (!root) return std::unexpected(std::move(root.error()));
    WriteBatch batch;
    auto id = deserialize_be_u64(key, last(key, 8));
    if (!id) return std::unexpected(std::move(id.error()));
    search::delete_index_entries(*root, batch, index, SearchIndexClass::Global{*id});
    batches.push_back(std::move(batch));
    return true;
  };
}

IterateCallback named_id_closure(uint64_t reference_time, std::vector<NodeIdLease>& leases) {
  return [reference_time, &leases](ByteView key, ByteView value) -> Result<bool> {
    if (key.size() != 6) return true;
    const uint16_t node = *deserialize_be_u16(key, 4);
    if (value.size() < 9 || !platform::text::is_valid_utf8(value.subspan(8))) return true;
    const uint64_t lease = *deserialize_be_u64(value, 0);
    const ByteView name = value.subspan(8);
    leases.push_back(NodeIdLease{std::string(name.begin(), name.end()), lease,
                                 reference_time >= lease ? reference_time - lease : 0,
                                 platform::hash::xxh3_64(value), node});
    return true;
  };
}

IterateCallback document_set_closure(const std::set<uint32_t>& requested, std::set<uint32_t>& found) {
  return [&requested, &found](ByteView key, ByteView) -> Result<bool> {
    auto document = deserialize_be_u32(key, last(key, 4));
    if (!document) return std::unexpected(std::move(document.error()));
    if (requested.contains(*document)) found.insert(*document);
    return true;
  };
}

Result<std::set<uint32_t>> document_set(const Store& store, uint32_t account_id, uint8_t collection,
                                        const std::set<uint32_t>& requested) {
  std::set<uint32_t> found;
  if (requested.empty()) return found;
  auto params = IterateParams::range(ValueKey{account_id, collection, *requested.begin(), ValueClass::Property{50}},
                                     ValueKey{account_id, collection, *requested.rbegin(), ValueClass::Property{50}})
                    .keys_only();
  auto r = store.iterate(params, document_set_closure(requested, found));
  if (!r) return std::unexpected(std::move(r.error()));
  return found;
}

}  // namespace v016::store
