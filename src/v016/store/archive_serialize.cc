// Archive::serialize: one archived value appended to a batch as property 50
// of the current document.
#include "v016/store/archive.h"
#include "v016/store/archived_mail.h"
#include "v016/store/write_batch.h"

namespace v016::store {
namespace {

constexpr uint8_t kArchivedValueField = 50;

Result<void> append_archived(WriteBatch& batch, Result<Bytes> stored) {
  if (!stored) return std::unexpected(std::move(stored.error()));
  batch.set(ValueClass::Property{kArchivedValueField}, std::move(*stored));
  return {};
}

}  // namespace

Result<void> Archive::serialize(WriteBatch& batch, MessageData value, uint64_t change_id) {
  return append_archived(batch, encode_message_data(value, change_id));
}
Result<void> Archive::serialize(WriteBatch& batch, Mailbox value) {
  return append_archived(batch, encode_mailbox(value));
}
Result<void> Archive::serialize(WriteBatch& batch, Identity value) {
  return append_archived(batch, encode_identity(value));
}
Result<void> Archive::serialize(WriteBatch& batch, EmailSubmission value) {
  return append_archived(batch, encode_email_submission(value));
}
Result<void> Archive::serialize(WriteBatch& batch, SieveScript value) {
  return append_archived(batch, encode_sieve_script(value));
}

}  // namespace v016::store
