// The import of one parsed message into a version 0.16 store: everything the
// server keeps for a message, appended to the caller's batch in this order:
//
//   selectors          account and collection 0 when not current, document
//   blob link          Blob (hash, current document) := empty
//   index items        the five message-data items, changed by FFFFFFFF
//   property 50        the message data (change id in the trailer)
//   property 71        the message metadata, packed with marker 0xA0
//   keyed property 90  key: the thread key's inline bytes;
//                      value: thread id:u32be, then the message-id
//                      references (16 bytes each, ascending, no duplicates)
//   task               IndexDocument of type e-mail for the document
//   blob commit        Blob (hash alone) := empty, when asked
//
// Extra headers go in front of the message's own header block: every
// offset of the parsed message (parts, headers) moves by their length, and
// they lead the root part's header list.
//
// A failed import leaves the batch as it was: every value that can fail is
// made before the first operation is appended.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "generic/email/mime/message.h"
#include "v016/email/message/index/hashed_text.h"
#include "v016/email/message/metadata/message_metadata.h"
#include "v016/store/bytes.h"
#include "v016/store/write_batch.h"
#include "v016/types/keyword.h"

namespace v016::email::message::index {

struct IngestedMessage {
  std::vector<std::pair<uint32_t, uint32_t>> mailboxes;  // (mailbox id, UID)
  std::vector<v016::types::Keyword> keywords;
  generic::email::mime::ParsedMessage message;
  std::optional<uint32_t> tenant;
  v016::store::Bytes extra_headers;
  uint64_t change_id = 0;
  uint64_t received_at = 0;  // seconds since the epoch
  // The time of the received-stamp index entry and of the indexing task
  // (which fixes the task's id); the current time when none.
  std::optional<uint64_t> indexed_at;
  std::array<uint8_t, 32> blob_hash{};
  uint32_t account_id = 0;
  uint32_t document_id = 0;
  uint32_t thread_id = 0;
  bool commit_blob = false;
};

// The header lines of an extra-header block, with offsets from its start.
// Nothing when the block is not valid UTF-8, its last line has no "\n", a
// line is empty, folded (starts with a space or tab) or has no ":", or a
// name (trimmed) is empty or holds other than ASCII letters, digits, "-"
// and "_". Values are texts, trimmed.
std::optional<std::vector<generic::email::mime::Header>> parse_extra_headers(v016::store::ByteView block);

// The thread key and the sorted, distinct message-id references of the
// root part's headers.
struct ThreadKeys {
  HashedText thread;
  std::vector<HashedText> references;
};
ThreadKeys thread_keys(const generic::email::mime::ParsedMessage& message);

// Steps of the import that write nothing: the extra headers put in front,
// the thread keys, the message size and the filled metadata record.
struct ImportedMessage {
  ThreadKeys keys;
  uint32_t size = 0;  // extra headers plus the raw message
  v016::email::message::metadata::MessageMetadata metadata;
};
// Fails as `build` does for bad extra headers or a message beyond 32-bit
// offsets; consumes the parsed message.
v016::store::Result<ImportedMessage> import_message(generic::email::mime::ParsedMessage parsed,
                                                    v016::store::ByteView extra_headers, uint64_t received_at,
                                                    const std::array<uint8_t, 32>& blob_hash);

// "store.unexpected-error" with details "Invalid extra headers" for a bad
// extra-header block; the metadata writer's error when an archive does not
// fit its 32-bit offsets. The batch is unchanged on failure.
v016::store::Result<void> build(v016::store::WriteBatch& batch, IngestedMessage message);

}  // namespace v016::email::message::index
