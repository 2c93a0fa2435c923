// The object writers of the version 1 target: what one call of
// TargetV1::write_objects hands to the writer of its batch's collection,
// and the write cycle every writer follows.
//
//   write_objects  stage check, principal lookup, dispatch by batch kind
//   writer         per object, in batch order:
//                    convert (findings go to `items`, never stop the batch)
//                    read_existing (only when `existing` is not 0)
//                    select_object (collection when it changes, document)
//                    existing: open_existing, assert_existing, update_index_items
//                    new:      insert_index_items
//                    the writer's serializer (property field 50)
//                    finish_object (weight 256 for most writers)
//                  commit (a batch with no finished object is not sent)
//
// Every object keeps the id of its model object as its document id; the
// ids the store assigns on commit are not used.
//
// REQUIRES: one call owns its context, batch and report items; the store
// and the server are shared read-only.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "model/collection.h"
#include "model/kept_blobs.h"
#include "model/object_batch.h"
#include "model/report_item.h"
#include "model/result.h"
#include "v1/common/storage/index_builder.h"
#include "v1/store/archive.h"
#include "v1/store/archive_access.h"
#include "v1/store/store.h"
#include "v1/store/write_batch.h"

namespace v1::common {
struct Server;
}

namespace target_v1::writer {

// The account's principal values, held for a whole call and passed
// unchanged to every index-builder call.
struct Principal {
  uint32_t id = 0;
  // The tenant the principal belongs to, when it belongs to one.
  std::optional<uint32_t> tenant;
};

// What a writer receives from the entry.
struct WriteContext {
  const v1::store::Store& store;
  // The server of the started stage (principal and domain lookups).
  const v1::common::Server& server;
  // The target's transaction byte budget, when it has one.
  std::optional<uint64_t> byte_budget;
  Principal principal;
  uint32_t account_id = 0;
  // 0: every object is new; 1: an object may be stored already and is then
  // updated; 2: as 1, and of a stored e-mail only keywords and mailboxes are
  // rewritten (every other writer treats 2 like 1).
  uint8_t existing = 0;
  // Blob contents the blob copy of this batch handed back (e-mail messages).
  const model::KeptBlobs& kept;
  // The findings of the call; a writer appends, never removes.
  std::vector<model::ReportItem>& items;
};

// The object batch of one call: one store batch cut into transactions by
// the running weight and the store's own size counts.
struct ObjectWriteBatch {
  static constexpr uint64_t kDefaultBudget = 4'000'000;
  static constexpr uint64_t kObjectWeight = 256;

  v1::store::WriteBatch batch;
  // The transaction budget: the target's byte budget (0 counts as 1) or
  // kDefaultBudget.
  uint64_t budget = kDefaultBudget;
  uint64_t weight = 0;
  uint64_t finished = 0;
};

// A new object batch whose first operation selects the account.
ObjectWriteBatch new_batch(std::optional<uint64_t> byte_budget, uint32_t account_id);

// After each stored object: counts it, adds `weight` (saturating) and cuts
// a commit point when the weight reaches the budget (the weight restarts)
// or the current transaction holds more than 5,000,000 bytes or 1000
// operations.
void finish_object(ObjectWriteBatch& batch, uint64_t weight);

// Commits the batch unless no object was finished in it.
model::Result<void> commit(const v1::store::Store& store, ObjectWriteBatch& batch);

// The stored value (property field 50) of the object, when `existing` is
// not 0 and a value is stored.
model::Result<std::optional<v1::store::Archive>> read_existing(const WriteContext& context,
                                                               model::Collection collection, uint32_t document_id);

// Selects the collection when the batch's current one differs, then the
// document.
void select_object(ObjectWriteBatch& batch, model::Collection collection, uint32_t document_id);

// Opens a stored value as an archived object of `root_size`; a value that
// does not open fails the batch as an account error.
model::Result<v1::store::ArchivedRef> open_existing(v1::store::Archive stored, std::size_t root_size,
                                                    const v1::store::PayloadCheck& validate);

// Asserts that the current document's stored value (property field 50) is
// still `stored`, by its check value and form (after writing out any
// pending entry of that key).
void assert_existing(ObjectWriteBatch& batch, const v1::store::Archive& stored);

// Inserts every item of a new object.
void insert_index_items(ObjectWriteBatch& batch, const Principal& principal,
                        std::vector<v1::common::storage::IndexItem> items);

// Walks the stored and the new items in step up to the end of the shorter
// list: an equal pair writes nothing but the change-log entries of its
// container-change and item-change items; an unequal pair replaces the
// stored item by the new one.
void update_index_items(ObjectWriteBatch& batch, const Principal& principal,
                        std::vector<v1::common::storage::IndexItem> stored,
                        std::vector<v1::common::storage::IndexItem> updated);

// Exact structural equality of two index items; item bytes compare by
// content (an 8-byte number equals the same 8 bytes held as bytes, none
// equals zero bytes).
bool index_items_equal(const v1::common::storage::IndexItem& a, const v1::common::storage::IndexItem& b);

// A report item about one document of the account.
model::ReportItem report_item(model::Collection collection, uint32_t document_id, std::string message,
                              model::ReportCategory category, model::Severity severity,
                              std::optional<model::Explanation> explanation = std::nullopt);

// The shape of every collection writer.
using CollectionWriter = model::Result<void> (*)(WriteContext& context,
                                                 const std::vector<model::SourceObject>& objects);

// The writer of a batch kind.
CollectionWriter writer_for(model::ObjectKind kind);

// The account's principal values from the server's principal cache; an
// account the cache does not know fails as an account error naming it.
model::Result<Principal> load_principal(const v1::common::Server& server, uint32_t account_id);

// The entry of TargetV1::write_objects once the stage is known to be
// started: looks the account up, runs the writer of the batch's kind and
// answers its report items (dropped when it fails).
model::Result<std::vector<model::ReportItem>> write_objects(const v1::store::Store& store,
                                                            const v1::common::Server& server,
                                                            std::optional<uint64_t> byte_budget, uint32_t account_id,
                                                            const model::ObjectBatch& batch,
                                                            const model::KeptBlobs& kept, uint8_t existing);

// The entry of TargetV1::delete_objects once the stage is known to be
// started: removes each stored object of the list (ids without one are
// skipped) with its index entries, in one batch cut by finish_object.
model::Result<void> delete_objects(const v1::store::Store& store, const v1::common::Server& server,
                                   std::optional<uint64_t> byte_budget, uint32_t account_id,
                                   model::Collection collection, const std::vector<uint32_t>& ids);

}  // namespace target_v1::writer

namespace target_v1::mail {

// The version 1 code of a mailbox role name (ASCII case ignored): 1 inbox,
// 2 trash, 3 junk, 4 drafts, 5 archive, 6 sent, 7 shared, 8 important,
// 9 memos, 10 scheduled, 11 snoozed; 0 for any other text.
uint16_t mailbox_role_code(std::string_view role);

model::Result<void> write_mailboxes(writer::WriteContext& context, const std::vector<model::SourceObject>& objects);
model::Result<void> write_identities(writer::WriteContext& context, const std::vector<model::SourceObject>& objects);
model::Result<void> write_sieve_scripts(writer::WriteContext& context,
                                        const std::vector<model::SourceObject>& objects);
// The index items of a stored Sieve script, the name term in lower case
// as the server looks names up: what the writer adds and what a removal
// or an update takes away.
v1::store::Result<std::vector<v1::common::storage::IndexItem>> sieve_script_items(v1::store::ByteView archive);
model::Result<void> write_emails(writer::WriteContext& context, const std::vector<model::SourceObject>& objects);
model::Result<void> write_email_submissions(writer::WriteContext& context,
                                            const std::vector<model::SourceObject>& objects);

// Appends the removal of a stored mailbox, identity, e-mail submission or
// Sieve script: selectors, the assertion on the value read, the removal of
// its index items and of the value.
model::Result<void> delete_stored_object(writer::WriteContext& context, writer::ObjectWriteBatch& batch,
                                         model::Collection collection, uint32_t document_id,
                                         v1::store::Archive stored);
// Appends the removal of a stored message; false when none is stored.
model::Result<bool> delete_email(writer::WriteContext& context, writer::ObjectWriteBatch& batch,
                                 uint32_t document_id);

}  // namespace target_v1::mail

namespace target_v1::groupware {

model::Result<void> write_calendars(writer::WriteContext& context, const std::vector<model::SourceObject>& objects);
model::Result<void> write_address_books(writer::WriteContext& context,
                                        const std::vector<model::SourceObject>& objects);
model::Result<void> write_file_nodes(writer::WriteContext& context, const std::vector<model::SourceObject>& objects);
model::Result<void> write_calendar_events(writer::WriteContext& context,
                                          const std::vector<model::SourceObject>& objects);
model::Result<void> write_event_notifications(writer::WriteContext& context,
                                              const std::vector<model::SourceObject>& objects);
model::Result<void> write_contact_cards(writer::WriteContext& context,
                                        const std::vector<model::SourceObject>& objects);

// Appends the removal of one stored object of a groupware collection (8 to
// 13) from its stored value; any other collection adds nothing.
model::Result<void> delete_object(writer::WriteContext& context, writer::ObjectWriteBatch& batch,
                                  model::Collection collection, uint32_t document_id,
                                  const v1::store::Archive& stored);

}  // namespace target_v1::groupware
