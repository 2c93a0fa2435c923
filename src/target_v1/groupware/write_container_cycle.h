// The write cycle of the three groupware containers (calendars, address
// books, file nodes) after their conversion, per object:
//   dead properties: convert_dead_properties, then the store step unless
//     the plan is Untouched (the writer copies the plan's bits first)
//   select_object; existing: open, assert, index items of the stored and
//     the new value in step; new: insert its items
//   the value's store_archive (property field 50), finish_object(256)
// `Traits` names the kind's value, its archived view and its collection.
#pragma once

#include <optional>
#include <utility>

#include "adapter_v1/store_error.h"
#include "platform/try.h"
#include "target_v1/dead/dead_properties.h"
#include "target_v1/dead/groupware_metadata.h"
#include "target_v1/write_context.h"

namespace target_v1::groupware {

// The conversion's view of the target, with the principal the call loaded.
inline dead::MetadataTarget metadata_target_of(const writer::WriteContext& context) {
  dead::MetadataTarget target = dead::MetadataTarget::of(context.server, context.store);
  const writer::Principal principal = context.principal;
  target.principal = [principal](uint32_t) -> std::expected<dead::PrincipalIds, v1::trc::Error> {
    return dead::PrincipalIds{principal.id, principal.tenant};
  };
  return target;
}

// REQUIRES: `Traits::Archived::view(payload)` checks a stored payload,
// `Traits::items` gives the index items of a value and of a view, and
// `Traits::Value::store_archive` stores a value.
template <class Traits>
model::Result<void> store_container(writer::WriteContext& context, writer::ObjectWriteBatch& batch,
                                    uint32_t document_id, std::optional<v1::store::Archive> existing,
                                    typename Traits::Value value) {
  writer::select_object(batch, Traits::kCollection, document_id);
  auto new_items = Traits::items(value);
  if (existing) {
    const v1::store::Archive stored_copy = *existing;
    TW_TRY(auto opened,
           writer::open_existing(std::move(*existing), Traits::kRootSize,
                                 [](v1::store::ByteView payload) -> std::expected<void, std::string> {
                                   auto view = Traits::Archived::view(payload);
                                   if (!view) return std::unexpected(view.error().to_string());
                                   return {};
                                 }));
    writer::assert_existing(batch, stored_copy);
    auto view = Traits::Archived::view(v1::store::ByteView(opened.archive.payload));
    if (!view) return std::unexpected(adapter_v1::from_v1_store(std::move(view.error())));
    writer::update_index_items(batch, context.principal, Traits::items(*view), std::move(new_items));
  } else {
    writer::insert_index_items(batch, context.principal, std::move(new_items));
  }
  if (auto stored = Traits::Value::store_archive(std::move(value), batch.batch); !stored) {
    return std::unexpected(adapter_v1::from_v1_store(std::move(stored.error())));
  }
  writer::finish_object(batch, writer::ObjectWriteBatch::kObjectWeight);
  return {};
}

}  // namespace target_v1::groupware
