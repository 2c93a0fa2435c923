// Generated MIME messages of the sample store, and the one place that writes
// a message into a batch.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sample_store/random.h"
#include <expected>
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

// Imports one message into the account's document `document_id`, filed in
// `mailboxes` with `keywords`. Fails with "importing e-mail messages is not
// yet available" until the v0.16 e-mail import is in the project.
std::expected<void, std::string> write_message(v016::store::WriteBatch& batch, uint32_t account,
                                        const std::vector<uint32_t>& mailboxes,
                                        const std::vector<v016::types::Keyword>& keywords,
                                              const std::string& bytes);

}  // namespace sample_store
