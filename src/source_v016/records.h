// The record decoder: one batch of stored objects of one collection of one
// account turned into model objects, in document-id order, with a report
// item ("cannot read the v0.16 object: {}", skipped, error) for each object
// left out because it could not be read (account-class errors); a
// transient or fatal error ends the batch.
//
// Decoded so far: mail messages (collection 0, records_mail.h), mailboxes
// (1), identities (3, records_identity.h), submissions (4,
// records_submission.h), Sieve scripts (5, records_sieve.h) and the
// groupware collections (8 to 13, records_groupware.h). Thread,
// pushSubscription and principal (2, 6, 7) hold no records.
//
//   Mailbox root (44/4): name:text 0, role:u8 8, parent:u32 12 (id + 1),
//                        sort order:option<u32> 16, uid validity:u32 24,
//                        subscribers:list<u32> 28, acl:list<16> 36
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/collection.h"
#include "model/error.h"
#include "model/records/v016/mail.h"
#include "model/result.h"
#include "model/source_types.h"
#include "v016/store/archive.h"
#include "v016/store/store.h"

namespace source_v016::records {

using model::records::v016::Mailbox;

// One document's stored value, unpacked, or the error unpacking or reading
// it gave.
struct ReadResult {
  uint32_t document_id = 0;
  model::Result<v016::store::Archive> value;
};

// The text of an archived text field at `field` (inline up to 8 bytes
// padded with 0xFF, or out of line); none when it lies outside the payload
// or is not UTF-8.
std::optional<std::string> archived_text(v016::store::ByteView payload, std::size_t field);

// The mailbox held by an unpacked value; the access errors are the store's
// (size mismatch, failed validation), as model errors.
model::Result<Mailbox> decode_mailbox(const v016::store::Archive& archive, uint32_t document_id);

// Records that `error` left `document_id` out: a report item ("cannot read
// the v0.16 object: {}", skipped, error) for an account or batch-size error;
// the error itself, which ends the batch, for a transient or fatal one.
std::optional<model::Error> leave_out(model::Error error, model::Collection collection, uint32_t document_id,
                                      std::vector<model::ReportItem>& items);

// Decodes every value of a batch of one collection with
// `read(const Archive&, document_id) -> model::Result<model::SourceObject>`,
// leaving out (leave_out) the values that are errors or do not decode.
template <class Read>
model::Result<model::ReadObjects> decode_each(model::Collection collection, std::vector<ReadResult>& values,
                                              Read&& read) {
  model::ReadObjects out;
  out.batch.collection = collection;
  out.batch.objects.reserve(values.size());
  for (auto& value : values) {
    model::Result<model::SourceObject> decoded =
        value.value ? read(*value.value, value.document_id)
                    : model::Result<model::SourceObject>(std::unexpected(std::move(value.value.error())));
    if (decoded) {
      out.batch.objects.push_back(std::move(*decoded));
    } else if (auto end = leave_out(std::move(decoded.error()), collection, value.document_id, out.items)) {
      return std::unexpected(std::move(*end));
    }
  }
  return out;
}

model::Result<model::ReadObjects> decode(const v016::store::Store& store, uint32_t account_id,
                                         model::Collection collection, std::vector<ReadResult> values,
                                         std::optional<std::vector<ReadResult>> metadata);

}  // namespace source_v016::records
