// The object deletion of the version 1 target: one batch that removes every
// listed object that is stored, cut into transactions like a write.
#include "adapter_v1/store_error.h"
#include "platform/try.h"
#include "target_v1/write_context.h"
#include "v1/store/value_key.h"

namespace target_v1::writer {

model::Result<void> delete_objects(const v1::store::Store& store, const v1::common::Server& server,
                                   std::optional<uint64_t> byte_budget, uint32_t account_id,
                                   model::Collection collection, const std::vector<uint32_t>& ids) {
  if (ids.empty()) return {};
  TW_TRY(const Principal principal, load_principal(server, account_id));
  const model::KeptBlobs no_blobs;
  std::vector<model::ReportItem> no_items;
  WriteContext context{store, server, byte_budget, principal, account_id, 1, no_blobs, no_items};
  ObjectWriteBatch batch = new_batch(byte_budget, account_id);
  for (const uint32_t id : ids) {
    if (collection == model::Collection::Email) {
      TW_TRY(const bool removed, mail::delete_email(context, batch, id));
      if (removed) finish_object(batch, ObjectWriteBatch::kObjectWeight);
      continue;
    }
    auto read = store.get_archive(
        v1::store::ValueKey{account_id, static_cast<uint8_t>(collection), id, v1::store::Property{50}});
    if (!read) return std::unexpected(adapter_v1::from_v1_store(std::move(read.error())));
    if (!*read) continue;
    switch (collection) {
      case model::Collection::Mailbox:
      case model::Collection::Identity:
      case model::Collection::EmailSubmission:
      case model::Collection::SieveScript:
        TW_CHECK(mail::delete_stored_object(context, batch, collection, id, std::move(**read)));
        break;
      default:
        TW_CHECK(groupware::delete_object(context, batch, collection, id, **read));
        break;
    }
    finish_object(batch, ObjectWriteBatch::kObjectWeight);
  }
  return commit(store, batch);
}

}  // namespace target_v1::writer
