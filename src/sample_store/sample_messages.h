// Generated MIME messages of the sample store, and the one place that writes
// a message into a batch.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "sample_store/random.h"
#include <expected>
#include "v016/store/blob/blob_store.h"
#include "v016/store/write_batch.h"
#include "v016/types/keyword.h"

namespace sample_store {

// The shapes of generated messages; the index picks one in turn.
enum class MessageShape : uint8_t { Plain, Html, Attachment, Nested, EncodedWords };
inline constexpr unsigned kMessageShapes = 5;

// A complete RFC 5322 message with CRLF line ends. `date` is Unix seconds.
// Attachment messages carry an attachment of more than 1 MB; EncodedWords
// ones use RFC 2047 words in the subject and the sender's name.
std::string generate_message(SampleRandom& random, MessageShape shape, uint64_t date, const std::string& to,
                             uint32_t thread_hint);

// The ids a sample account has handed out to its messages: the next
// document id, the next UID of each mailbox, the thread of each thread key
// (messages thread by subject) and the next change id.
struct AccountMail {
  uint32_t next_document = 0;
  std::map<uint32_t, uint32_t> next_uid;  // mailbox -> UID
  std::map<std::array<uint8_t, 16>, uint32_t> threads;
  uint32_t next_thread = 0;
  uint64_t next_change = 1;
};

// Imports one message into the current account of `batch` (`account`):
// stores its bytes in `blobs`, gives it the next document id, a new UID in
// each of `mailboxes`, the thread of its subject and the next change id; the
// import logs its insertion. `received_at` stamps it. Answers the document id.
std::expected<uint32_t, std::string> write_message(const v016::store::blob::BlobStore& blobs,
                                                   v016::store::WriteBatch& batch, AccountMail& mail,
                                                   uint32_t account, const std::vector<uint32_t>& mailboxes,
                                                   const std::vector<v016::types::Keyword>& keywords,
                                                   const std::string& bytes, uint64_t received_at);

}  // namespace sample_store
