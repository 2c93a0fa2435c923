// The writers of calendars, address books and file nodes: conversion
// (write_calendar_convert.h), dead properties and the container cycle
// (write_container_cycle.h), one object batch per call.
#include "model/records/v016/groupware.h"
#include "target_v1/groupware/write_calendar_convert.h"
#include "target_v1/groupware/write_container_cycle.h"
#include "target_v1/writer/write_decoded.h"
#include "v1/groupware/index_items.h"
#include "v1/store/archive_access.h"

namespace target_v1::groupware {
namespace {

namespace records = model::records::v016;
namespace gw = v1::groupware;

struct CalendarTraits {
  using Value = gw::Calendar;
  using Archived = gw::ArchivedCalendar;
  static constexpr model::Collection kCollection = model::Collection::Calendar;
  static constexpr std::size_t kRootSize = v1::store::archived_root::kCalendar;
  static auto items(const Value& v) { return gw::calendar_index_items(v); }
  static auto items(const Archived& v) { return gw::calendar_index_items(v); }
};
struct AddressBookTraits {
  using Value = gw::AddressBook;
  using Archived = gw::ArchivedAddressBook;
  static constexpr model::Collection kCollection = model::Collection::AddressBook;
  static constexpr std::size_t kRootSize = v1::store::archived_root::kAddressBook;
  static auto items(const Value& v) { return gw::address_book_index_items(v); }
  static auto items(const Archived& v) { return gw::address_book_index_items(v); }
};
struct FileNodeTraits {
  using Value = gw::FileNode;
  using Archived = gw::ArchivedFileNode;
  static constexpr model::Collection kCollection = model::Collection::FileNode;
  static constexpr std::size_t kRootSize = v1::store::archived_root::kFileNode;
  static auto items(const Value& v) { return gw::file_node_index_items(v); }
  static auto items(const Archived& v) { return gw::file_node_index_items(v); }
};

// Converts the object's dead properties and hands the plan to the store
// step; gives the plan (Untouched when there was nothing to do).
model::Result<dead::MetadataPlan> container_dead_properties(writer::WriteContext& context,
                                                            const dead::MetadataTarget& target,
                                                            writer::ObjectWriteBatch& batch,
                                                            model::Collection collection, uint32_t document_id,
                                                            bool existing, std::optional<std::string> display_name,
                                                            const std::vector<model::DeadPropertyEvent>& events) {
  dead::DeadPropertyObject object;
  object.account_id = context.account_id;
  object.document_id = document_id;
  object.collection = collection;
  object.existing = existing;
  object.display_name = std::move(display_name);
  object.events = events;
  TW_TRY(auto plan, dead::convert_dead_properties(target, object, context.items));
  if (plan.outcome != dead::MetadataPlan::Untouched) TW_CHECK(dead::apply_update(plan, batch.batch, document_id));
  return plan;
}

}  // namespace

model::Result<void> write_calendars(writer::WriteContext& context, const std::vector<model::SourceObject>& objects) {
  writer::ObjectWriteBatch batch = writer::new_batch(context.byte_budget, context.account_id);
  const dead::MetadataTarget target = metadata_target_of(context);
  for (const model::SourceObject& object : objects) {
    TW_TRY(auto record, writer::decoded_record<records::Calendar>(object, model::Collection::Calendar));
    const uint32_t id = object.document_id;
    gw::Calendar calendar = convert_calendar(*record, context.items);
    TW_TRY(auto existing, writer::read_existing(context, model::Collection::Calendar, id));
    TW_TRY(auto plan, container_dead_properties(context, target, batch, model::Collection::Calendar, id,
                                                existing.has_value(), std::nullopt, record->dead_properties));
    if (plan.outcome != dead::MetadataPlan::Untouched) calendar.dav_flags = plan.kinds & 0x03;
    TW_CHECK(store_container<CalendarTraits>(context, batch, id, std::move(existing), std::move(calendar)));
  }
  return writer::commit(context.store, batch);
}

model::Result<void> write_address_books(writer::WriteContext& context,
                                        const std::vector<model::SourceObject>& objects) {
  writer::ObjectWriteBatch batch = writer::new_batch(context.byte_budget, context.account_id);
  const dead::MetadataTarget target = metadata_target_of(context);
  for (const model::SourceObject& object : objects) {
    TW_TRY(auto record, writer::decoded_record<records::AddressBook>(object, model::Collection::AddressBook));
    const uint32_t id = object.document_id;
    gw::AddressBook book = convert_address_book(*record);
    TW_TRY(auto existing, writer::read_existing(context, model::Collection::AddressBook, id));
    TW_TRY(auto plan, container_dead_properties(context, target, batch, model::Collection::AddressBook, id,
                                                existing.has_value(), std::nullopt, record->dead_properties));
    if (plan.outcome != dead::MetadataPlan::Untouched) book.dav_flags = plan.kinds & 0x03;
    append_share_warnings(book, id, context.items);
    TW_CHECK(store_container<AddressBookTraits>(context, batch, id, std::move(existing), std::move(book)));
  }
  return writer::commit(context.store, batch);
}

model::Result<void> write_file_nodes(writer::WriteContext& context, const std::vector<model::SourceObject>& objects) {
  writer::ObjectWriteBatch batch = writer::new_batch(context.byte_budget, context.account_id);
  const dead::MetadataTarget target = metadata_target_of(context);
  for (const model::SourceObject& object : objects) {
    TW_TRY(auto record, writer::decoded_record<records::FileNode>(object, model::Collection::FileNode));
    const uint32_t id = object.document_id;
    gw::FileNode node = convert_file_node(*record);
    TW_TRY(auto existing, writer::read_existing(context, model::Collection::FileNode, id));
    TW_TRY(auto plan, container_dead_properties(context, target, batch, model::Collection::FileNode, id,
                                                existing.has_value(), record->display_name, record->dead_properties));
    if (plan.outcome != dead::MetadataPlan::Untouched) {
      node.dav_flags = static_cast<uint16_t>((node.dav_flags & ~uint16_t{0x07}) | (plan.summary & 0x07));
    }
    TW_CHECK(store_container<FileNodeTraits>(context, batch, id, std::move(existing), std::move(node)));
  }
  return writer::commit(context.store, batch);
}

}  // namespace target_v1::groupware
