// The thread name of a stored message, and the removal of the rows derived
// from its metadata. The import computes the name the same way
// (mime::thread_name of the subject, "!" hashed for an empty name), so the
// keys cleared here equal the keys it wrote.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "v1/email/email_field.h"
#include "v1/email/metadata_archive.h"
#include "v1/store/bytes.h"
#include "v1/store/write_batch.h"

namespace v1::email {

// The thread name of the stored subject; nothing when it is empty and the
// message has two or more Subject headers (then read the raw headers).
std::optional<std::string> stored_thread_name(const ArchivedMetadata& root);

// The first non-empty thread name among the raw Subject headers, last first.
std::string thread_name_from_raw_headers(const ArchivedMetadata& root, v1::store::ByteView raw_headers);

// The 16 key bytes of a thread name: XXH3-128 big-endian, "!" for "".
std::array<uint8_t, 16> thread_name_hash(std::string_view thread_name);

// Cuts `text` to at most `max` bytes at a UTF-8 character boundary.
std::string_view cut_at_char_boundary(std::string_view text, std::size_t max);

// Clears the metadata, sort-key, thread and blob link rows of the batch's
// current document.
void clear_thread_and_blob_entries(const ArchivedMetadata& root, v1::store::WriteBatch& batch,
                                   std::string_view thread_name);

}  // namespace v1::email
