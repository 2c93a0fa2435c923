// The object writer entry: the account's principal values and the dispatch
// of a batch to the writer of its kind.
#include <fmt/format.h>

#include "adapter_v1/store_error.h"
#include "platform/try.h"
#include "target_v1/error.h"
#include "target_v1/write_context.h"
#include "v1/common/cache/cached_principal.h"
#include "v1/common/server.h"

namespace target_v1::writer {

CollectionWriter writer_for(model::ObjectKind kind) {
  switch (kind) {
    case model::ObjectKind::Mailbox: return mail::write_mailboxes;
    case model::ObjectKind::Calendar: return groupware::write_calendars;
    case model::ObjectKind::AddressBook: return groupware::write_address_books;
    case model::ObjectKind::FileNode: return groupware::write_file_nodes;
    case model::ObjectKind::Identity: return mail::write_identities;
    case model::ObjectKind::SieveScript: return mail::write_sieve_scripts;
    case model::ObjectKind::Email: return mail::write_emails;
    case model::ObjectKind::EmailSubmission: return mail::write_email_submissions;
    case model::ObjectKind::CalendarEvent: return groupware::write_calendar_events;
    case model::ObjectKind::CalendarEventNotification: return groupware::write_event_notifications;
    case model::ObjectKind::ContactCard: return groupware::write_contact_cards;
  }
  return nullptr;
}

model::Result<Principal> load_principal(const v1::common::Server& server, uint32_t account_id) {
  auto found = server.try_principal(account_id);
  if (!found) return std::unexpected(adapter_v1::from_v1_store(std::move(found.error())));
  if (!*found) {
    return std::unexpected(account_error(fmt::format(
        "account {} does not exist in v1 because its Account object was not written; fix the registry errors "
        "reported for it and run again",
        account_id)));
  }
  const auto& principal = **found;
  return Principal{principal->id, principal->tenant_id};
}

model::Result<std::vector<model::ReportItem>> write_objects(const v1::store::Store& store,
                                                            const v1::common::Server& server,
                                                            std::optional<uint64_t> byte_budget, uint32_t account_id,
                                                            const model::ObjectBatch& batch,
                                                            const model::KeptBlobs& kept, uint8_t existing) {
  TW_TRY(const Principal principal, load_principal(server, account_id));
  std::vector<model::ReportItem> items;
  const auto kind = batch.kind();
  if (!kind) {
    return std::unexpected(fatal_error(fmt::format("{} objects cannot be written to a v1 target",
                                                   model::collection_name(batch.collection))));
  }
  WriteContext context{store, server, byte_budget, principal, account_id, existing, kept, items};
  TW_CHECK(writer_for(*kind)(context, batch.objects));
  return items;
}

}  // namespace target_v1::writer
