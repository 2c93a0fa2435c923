// The contact card writer, one object batch per call; per card:
//   parse with the version 1 library (not a vCard: a failed object, skipped;
//     only the first object of the text counts)
//   the stored version (record and stored card), the dead properties
//   the stored card (v1/groupware/card_archive.h, wrapped with dictionary 3), UID,
//     text size in the card's version, change hash, record (write_card_record.h)
//   insert or update the four card items, set both values, weight 2 x text
#include "model/records/v016/groupware.h"
#include "adapter_v1/store_error.h"
#include "platform/hash/xxh3.h"
#include "platform/try.h"
#include "target_v1/groupware/groupware_stored_value.h"
#include "target_v1/groupware/write_card_record.h"
#include "target_v1/groupware/write_container_cycle.h"
#include "target_v1/groupware/write_existing_pair.h"
#include "target_v1/writer/write_decoded.h"
#include "v1/groupware/card_archive.h"
#include "v1/groupware/card_fingerprint.h"
#include "v1/groupware/card_index_items.h"
#include "v1/groupware/index_items.h"
#include "v1/groupware/stored_records.h"
#include "v1/quillet/entry.h"
#include "v1/quillet/parser.h"
#include "v1/store/archive_access.h"

namespace target_v1::groupware {
namespace {

namespace records = model::records::v016;
constexpr std::string_view kCardRecordOpen = "crates/target-v1/src/groupware:893";
constexpr std::string_view kStoredCardOpen = "crates/target-v1/src/groupware:899";

std::expected<void, std::string> check_card_record(v1::store::ByteView payload) {
  auto size = v1::groupware::stored_card_record_size(payload);
  if (!size) return std::unexpected(size.error());
  return {};
}

model::Result<void> write_one_card(writer::WriteContext& context, const dead::MetadataTarget& target,
                                   writer::ObjectWriteBatch& batch, const records::ContactCard& source, uint32_t id) {
  v1::quillet::Parser parser(source.vcard);
  v1::quillet::Entry entry = parser.entry();
  auto* card = std::get_if<v1::quillet::VCard>(&entry.value);
  if (card == nullptr) {
    context.items.push_back(writer::report_item(model::Collection::ContactCard, id, "the vCard does not parse in v1",
                                                model::ReportCategory::Failed, model::Severity::Error));
    return {};
  }
  const v1::quillet::VCardVersion version = card_version(*card);

  ContactCardRecord record;
  for (const records::Href& href : source.hrefs) record.names.push_back({href.name, href.container_id});
  record.display_name = source.display_name;
  record.created = static_cast<int64_t>(source.timestamps.created);
  record.modified = static_cast<int64_t>(source.timestamps.modified);

  TW_TRY(auto existing, read_existing_pair(context, model::Collection::ContactCard, id, 2));

  dead::DeadPropertyObject object;
  object.account_id = context.account_id;
  object.document_id = id;
  object.collection = model::Collection::ContactCard;
  object.existing = existing.has_value();
  object.events = source.dead_properties;
  TW_TRY(auto plan, dead::convert_dead_properties(target, object, context.items));
  if (plan.outcome != dead::MetadataPlan::Untouched) {
    record.flags = static_cast<uint16_t>(((plan.kinds & 0x02) != 0 ? 0x1 : 0) | ((plan.kinds & 0x01) != 0 ? 0x2 : 0));
    TW_CHECK(dead::apply_update(plan, batch.batch, id));
  }

  auto archived = v1::groupware::archive_card(*card);
  if (!archived) {
    return std::unexpected(adapter_v1::from_v1_store(
        v1::store::Error(v1::trc::StoreEvent::DeserializeError).caused_by(TW_TRC_LOCATION).reason(archived.error())));
  }
  auto stored_card = wrap_stored_data(std::move(*archived), kCardDictionary);
  if (!stored_card) return std::unexpected(adapter_v1::from_v1_store(std::move(stored_card.error())));
  record.uid = card_uid(*card);
  record.text_size = card_text_size(*card, version);
  record.change_hash = record.field_hash() ^ static_cast<uint32_t>(platform::hash::xxh3_64(*stored_card));

  writer::select_object(batch, model::Collection::ContactCard, id);
  auto new_items = v1::groupware::card_index_items(record.text_size, *card);
  if (existing) {
    const v1::store::Archive stored_copy = existing->record;
    auto opened = v1::store::access(std::move(existing->record), v1::store::archived_root::kContactCard,
                                    check_card_record);
    if (!opened) return std::unexpected(adapter_v1::from_v1_store(std::move(opened.error()).caused_by(kCardRecordOpen)));
    const uint32_t old_size = v1::groupware::stored_card_record_size(v1::store::ByteView(opened->archive.payload))
                                  .value_or(0);
    std::vector<v1::common::storage::IndexItem> old_items;
    std::optional<v1::store::ArchivedRef> old_card;
    if (existing->second) {
      auto read = v1::groupware::contact::storage::read_archived(std::move(*existing->second));
      if (!read) return std::unexpected(adapter_v1::from_v1_store(std::move(read.error()).caused_by(kStoredCardOpen)));
      old_card = std::move(*read);
      old_items = v1::groupware::stored_card_index_items(old_size, *old_card);
    } else {
      old_items = v1::groupware::contact_card_index_items(old_size);
    }
    writer::assert_existing(batch, stored_copy);
    writer::update_index_items(batch, context.principal, std::move(old_items), std::move(new_items));
  } else {
    writer::insert_index_items(batch, context.principal, std::move(new_items));
  }
  if (auto set = set_contact_card(record, std::move(*stored_card), batch.batch); !set) {
    return std::unexpected(adapter_v1::from_v1_store(std::move(set.error())));
  }
  const uint64_t length = source.vcard.size();
  writer::finish_object(batch, length > UINT64_MAX / 2 ? UINT64_MAX : length * 2);
  return {};
}

}  // namespace

model::Result<void> write_contact_cards(writer::WriteContext& context,
                                        const std::vector<model::SourceObject>& objects) {
  writer::ObjectWriteBatch batch = writer::new_batch(context.byte_budget, context.account_id);
  const dead::MetadataTarget target = metadata_target_of(context);
  for (const model::SourceObject& object : objects) {
    TW_TRY(auto source, writer::decoded_record<records::ContactCard>(object, model::Collection::ContactCard));
    TW_CHECK(write_one_card(context, target, batch, *source, object.document_id));
  }
  return writer::commit(context.store, batch);
}

}  // namespace target_v1::groupware
