// Import of one message into a version 1 store: everything a message
// consists of is derived from the parsed message and appended to the
// caller's batch, in this order: selectors, blob link, index entries,
// message data, sort keys, metadata row, thread row, index queue entries,
// blob commit.
//
//   sort keys  := from_len:u8 to_len:u8 subject_len:u8 from to subject  (each at most 40 bytes)
//   thread row := thread_id:u32be id_hash:16{n}    the message-id hashes, ascending
//   blob link  := leb128(raw message length)
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "v1/email/message_data.h"
#include "v1/email/metadata.h"
#include "v1/email/mime.h"
#include "v1/store/store_error.h"
#include "v1/store/write_batch.h"
#include "v1/types/keyword.h"

namespace v1::email::message {

struct MessageImport {
  std::vector<v1::types::Keyword> keywords;
  std::optional<uint32_t> tenant;
  std::vector<MailboxUid> mailboxes;
  const mime::ParsedMessage* message = nullptr;
  std::string prefix;
  std::vector<MetadataHeader> prefix_headers;
  uint64_t change_id = 0;
  uint64_t received_at = 0;
  std::array<uint8_t, 32> blob_hash{};
  uint32_t account_id = 0;
  uint32_t document_id = 0;
  uint32_t thread_id = 0;
  bool commit_blob = true;
};

namespace metadata {

// What build derives before it appends anything: whether the message has
// an attachment and its stored metadata row.
struct PreparedMetadata {
  bool has_attachment = false;
  v1::store::Bytes row;
};

// Appends the message's rows. The index entries are the index builder's
// insertion of MessageData::index_items (number 0, the thread id) under the
// message's tenant; the index queue marker and entry are its search-index
// task of the e-mail index (0) for the account: the marker when the batch's
// last marker differs, the entry under a new change id with the value 0x01.
// Fails with "store.unexpected-error" when the metadata row cannot be
// written ("Message metadata too large" among others); the batch is then
// unchanged. build is prepare followed by build_prepared.
v1::store::Result<void> build(v1::store::WriteBatch& batch, MessageImport import);
// The metadata row of the import; fails exactly when build would.
v1::store::Result<PreparedMetadata> prepare(const MessageImport& import);
// Appends the rows of a prepared import. REQUIRES: `prepared` is
// prepare(import).
void build_prepared(v1::store::WriteBatch& batch, MessageImport import, PreparedMetadata prepared);

}  // namespace metadata

// The pieces of the import, for its tests and for readers of the rows.
struct DerivedHeaders {
  std::string thread_name;
  std::optional<int64_t> sent_at;
  std::vector<std::array<uint8_t, 16>> id_hashes;  // sorted, unique
};
DerivedHeaders derive_headers(const mime::ParsedMessage& message);
std::string sort_key_row(const mime::ParsedMessage& message);
int32_t sent_delta(std::optional<int64_t> sent_at, uint64_t received_clamped);

}  // namespace v1::email::message
