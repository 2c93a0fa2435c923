// Archive::serialize: one archived value appended to a batch as property 50
// of the current document.
#include "v016/store/archive.h"
#include "v016/store/archived_groupware.h"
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

Result<void> Archive::serialize(WriteBatch& batch, FileNode value) {
  return append_archived(batch, encode_file_node(value));
}
Result<void> Archive::serialize(WriteBatch& batch, AddressBook value) {
  return append_archived(batch, encode_address_book(value));
}
Result<void> Archive::serialize(WriteBatch& batch, Calendar value) {
  return append_archived(batch, encode_calendar(value));
}
Result<void> Archive::serialize(WriteBatch& batch, CalendarEvent value) {
  return append_archived(batch, encode_calendar_event(value));
}
Result<void> Archive::serialize(WriteBatch& batch, ContactCard value) {
  return append_archived(batch, encode_contact_card(value));
}
Result<void> Archive::serialize(WriteBatch& batch, CalendarEventNotification value) {
  return append_archived(batch, encode_calendar_event_notification(value));
}

}  // namespace v016::store
