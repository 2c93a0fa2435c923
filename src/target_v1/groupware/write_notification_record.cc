#include "target_v1/groupware/write_notification_record.h"

#include "platform/codec/fixed.h"
#include "platform/hash/xxh3.h"
#include "v1/groupware/index_items.h"
#include "v1/quillet/archived.h"
#include "v1/types/archived_string.h"

namespace target_v1::groupware {
namespace {

using platform::codec::put_fixed_le;
using v1::store::Bytes;

// An empty list field standing at `field` and pointing at `where`.
void put_empty_notification_list(Bytes& out, std::size_t where) {
  put_fixed_le(out, static_cast<int32_t>(static_cast<int64_t>(where) - static_cast<int64_t>(out.size())));
  put_fixed_le(out, uint32_t{0});
}

}  // namespace

std::expected<Bytes, std::string> NotificationRecord::archive() const {
  Bytes out;
  out.reserve(128);
  const std::string* text = std::get_if<std::string>(&changed_by);
  std::size_t text_at = out.size();
  if (text != nullptr) {
    auto laid = v1::types::lay_archived_string(out, *text);
    if (!laid) return std::unexpected(laid.error());
    text_at = *laid;
  }
  const std::size_t lists_at = out.size();
  out.push_back(event_id ? 1 : 0);
  put_fixed_le(out, event_id.value_or(0));
  if (text != nullptr) {
    out.push_back(1);
    if (auto put = v1::types::put_archived_string(out, *text, out.size(), text_at); !put) {
      return std::unexpected(std::move(put.error()));
    }
  } else {
    out.push_back(0);
    put_fixed_le(out, std::get<uint32_t>(changed_by));
    put_fixed_le(out, uint32_t{0});
  }
  put_empty_notification_list(out, lists_at);
  put_empty_notification_list(out, lists_at);
  put_fixed_le(out, first);
  put_fixed_le(out, second);
  put_fixed_le(out, text_size);
  put_fixed_le(out, change_hash);
  put_fixed_le(out, flags);
  return out;
}

uint32_t NotificationRecord::field_hash() const {
  Bytes in;
  if (const auto* text = std::get_if<std::string>(&changed_by)) {
    in.push_back(0x01);
    in.push_back(0x00);
    put_fixed_le(in, static_cast<uint64_t>(text->size()));
    in.insert(in.end(), text->begin(), text->end());
  } else {
    in.push_back(0x00);
    in.push_back(0x00);
    put_fixed_le(in, std::get<uint32_t>(changed_by));
  }
  if (event_id) {
    in.push_back(0x01);
    put_fixed_le(in, *event_id);
  } else {
    in.push_back(0x00);
  }
  put_fixed_le(in, first);
  put_fixed_le(in, second);
  put_fixed_le(in, text_size);
  put_fixed_le(in, flags);
  put_fixed_le(in, uint32_t{0});
  return static_cast<uint32_t>(platform::hash::xxh3_64(in));
}

std::vector<v1::common::storage::IndexItem> NotificationRecord::index_items() const {
  return v1::groupware::notification_index_items(first, text_size);
}

std::expected<Bytes, std::string> archive_notification_data(const v1::quillet::ICalendar& message,
                                                            const std::optional<v1::quillet::ICalendar>& event) {
  Bytes out;
  out.reserve(1024);
  v1::quillet::ICalendarArchiver archiver(out);
  auto message_at = archiver.lay_components(message.components);
  if (!message_at) return std::unexpected(std::move(message_at.error()));
  std::optional<v1::quillet::ArchivedListPlace> event_at;
  if (event) {
    auto laid = archiver.lay_components(event->components);
    if (!laid) return std::unexpected(std::move(laid.error()));
    event_at = *laid;
  }
  out.push_back(1);
  if (auto put = archiver.put_list(*message_at); !put) return std::unexpected(std::move(put.error()));
  out.insert(out.end(), 9, 0);
  if (event_at) {
    out.push_back(1);
    if (auto put = archiver.put_list(*event_at); !put) return std::unexpected(std::move(put.error()));
  } else {
    out.insert(out.end(), 9, 0);
  }
  return out;
}

uint32_t notification_text_size(const v1::quillet::ICalendar& message,
                                const std::optional<v1::quillet::ICalendar>& event) {
  uint64_t size = 0;
  if (!message.components.empty()) size += message.text_size();
  if (event && !event->components.empty()) size += event->text_size();
  return static_cast<uint32_t>(size);
}

v1::store::Result<void> set_notification(const NotificationRecord& record, Bytes data, v1::store::WriteBatch& batch) {
  auto archived = record.archive();
  if (!archived) {
    return std::unexpected(
        v1::store::Error(v1::trc::StoreEvent::DeserializeError).caused_by(TW_TRC_LOCATION).reason(archived.error()));
  }
  batch.set_archived(std::move(*archived), false);
  batch.set(v1::store::Property{1}, std::move(data));
  return {};
}

}  // namespace target_v1::groupware
