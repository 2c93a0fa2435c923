// The stored record of one change of an account's access to a shared object
// (a grant set, changed or revoked), kept under the share-notification class
// of the grantee in subspace 'l'. Numbers are big-endian:
//
//   record := owner:u32 document:u32 collection:u8 changed_by:u32
//             rights_before:u64 rights_after:u64 name:bytes
//
// The owner is 0 and the collection 15 when the batch had none selected; the
// document is 0 when none was selected. A document whose id the commit
// assigns is written as 0 and patched at commit (write_batch_share.cc).
#pragma once

#include <cstdint>
#include <optional>

#include "v1/store/bytes.h"
#include "v1/store/document_ref.h"

namespace v1::store {

inline constexpr std::size_t kShareNotificationFixedSize = 29;
// The collection written when the batch has none selected.
inline constexpr uint8_t kShareNotificationNoCollection = 15;

struct ShareNotificationRecord {
  uint32_t owner_account = 0;
  std::optional<DocumentRef> document;
  uint8_t collection = kShareNotificationNoCollection;
  uint32_t changed_by = 0;
  uint64_t rights_before = 0;
  uint64_t rights_after = 0;
  Bytes name;

  // The record's bytes; an assigned document is written as 0.
  Bytes encode() const;
  // A record read back (its document, when not 0, as a literal id); nothing
  // when the bytes are shorter than the fixed part.
  static std::optional<ShareNotificationRecord> decode(ByteView bytes);

  friend bool operator==(const ShareNotificationRecord&, const ShareNotificationRecord&) = default;
};

}  // namespace v1::store
