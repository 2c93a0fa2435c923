#include "source_v1/objects.h"

#include "platform/codec/fixed.h"
#include "platform/try.h"
#include "source_v1/keys.h"
#include "source_v1/source_v1.h"

namespace source_v1::objects {
namespace {

constexpr uint8_t kObjectValueField = 50;

std::vector<records::RecordInput> as_record_inputs(std::vector<std::pair<uint32_t, v1::store::Bytes>> values) {
  std::vector<records::RecordInput> out;
  out.reserve(values.size());
  for (auto& [id, bytes] : values) out.push_back({id, std::move(bytes)});
  return out;
}

}  // namespace

std::optional<v1::store::ValueClass> companion_class(model::Collection collection) {
  switch (collection) {
    case model::Collection::Email: return v1::store::ValueClass{v1::store::AuxProperty{71}};
    case model::Collection::CalendarEvent:
    case model::Collection::CalendarEventNotification: return v1::store::ValueClass{v1::store::Property{1}};
    case model::Collection::ContactCard: return v1::store::ValueClass{v1::store::Property{2}};
    default: return std::nullopt;
  }
}

model::Result<records::RecordPage> list_objects(const v1::store::Store& store, uint32_t account_id,
                                                model::Collection collection, std::optional<uint32_t> after,
                                                uint32_t limit) {
  const uint8_t code = static_cast<uint8_t>(collection);
  TW_TRY(auto page, keys::scan_values(store, account_id, code, v1::store::Property{kObjectValueField}, after, limit));
  std::vector<std::pair<uint32_t, v1::store::Bytes>> companions;
  if (!page.empty()) {
    if (auto cls = companion_class(collection)) {
      TW_TRY(auto scanned,
             keys::scan_range(store, account_id, code, *cls, page.front().first, page.back().first));
      companions = std::move(scanned);
    }
  }
  return records::decode_records(account_id, collection, as_record_inputs(std::move(page)),
                                 as_record_inputs(std::move(companions)), &store);
}

model::Result<records::RecordPage> read_objects(const v1::store::Store& store, uint32_t account_id,
                                                model::Collection collection, const std::vector<uint32_t>& ids) {
  const uint8_t code = static_cast<uint8_t>(collection);
  TW_TRY(auto found, keys::get_values(store, account_id, code, v1::store::Property{kObjectValueField}, ids));
  std::vector<std::pair<uint32_t, v1::store::Bytes>> companions;
  if (!found.empty()) {
    if (auto cls = companion_class(collection)) {
      std::vector<uint32_t> found_ids;
      found_ids.reserve(found.size());
      for (const auto& entry : found) found_ids.push_back(entry.first);
      TW_TRY(auto read, keys::get_values(store, account_id, code, *cls, found_ids));
      companions = std::move(read);
    }
  }
  return records::decode_records(account_id, collection, as_record_inputs(std::move(found)),
                                 as_record_inputs(std::move(companions)), &store);
}

model::Result<std::optional<uint32_t>> scan_cursor_id(const std::optional<std::vector<uint8_t>>& after) {
  if (!after) return std::optional<uint32_t>{};
  if (after->size() != 4) return std::unexpected(model::Error::fatal("invalid v1 scan cursor"));
  return std::optional<uint32_t>{platform::codec::decode_fixed_be<uint32_t>(after->data())};
}

}  // namespace source_v1::objects

namespace source_v1 {

model::Result<model::ScanPage> SourceV1::scan_records(uint32_t account_id, model::Collection collection,
                                                      std::optional<std::vector<uint8_t>> after, uint32_t limit) {
  TW_TRY(auto after_id, objects::scan_cursor_id(after));
  TW_TRY(auto page, objects::list_objects(store_, account_id, collection, after_id, limit));
  model::ScanPage out;
  out.batch = std::move(page.batch);
  out.items = std::move(page.items);
  if (page.next) {
    out.next.emplace();
    platform::codec::put_fixed_be<uint32_t>(*out.next, *page.next);
  }
  return out;
}

model::Result<model::ReadObjects> SourceV1::read_objects(uint32_t account_id, model::Collection collection,
                                                         const std::vector<uint32_t>& ids) {
  TW_TRY(auto page, objects::read_objects(store_, account_id, collection, ids));
  return model::ReadObjects{std::move(page.batch), std::move(page.items)};
}

}  // namespace source_v1
