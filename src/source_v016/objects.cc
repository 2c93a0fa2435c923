// Object reads: the keys of a collection's documents, read as a page of a
// range scan or one id at a time, handed to the record decoder.
//
//   document value := 'p' account:u32be collection:u8 field:u8 document:u32be
//   field 50: the object's stored value; field 71: a mail message's metadata
#include <limits>

#include "platform/codec/fixed.h"
#include "adapter_v016/object_field.h"
#include "adapter_v016/store_error.h"
#include "source_v016/records.h"
#include "source_v016/source_v016.h"
#include "source_v016/store_access.h"

namespace source_v016 {
namespace {

using v016::store::ByteView;
using v016::store::IterateParams;
using v016::store::ValueClass;
using v016::store::ValueKey;

constexpr uint8_t kMetadataField = 71;
constexpr uint32_t kLastDocument = std::numeric_limits<uint32_t>::max();

records::ReadResult unpacked(uint32_t document_id, ByteView stored) {
  auto archive = v016::store::Archive::unpack(stored);
  if (!archive) return {document_id, std::unexpected(adapter_v016::into_model_error(std::move(archive.error())))};
  return {document_id, std::move(*archive)};
}

// The rows of one field from `first` to `last`, at most `limit`.
model::Result<std::vector<records::ReadResult>> scan_field(const v016::store::Store& store, uint32_t account,
                                                           uint8_t collection, uint8_t field, uint32_t first,
                                                           uint32_t last, std::optional<std::size_t> limit) {
  std::vector<records::ReadResult> out;
  if (limit) out.reserve(std::min<std::size_t>(*limit, 1024));
  IterateParams scan = IterateParams::range(ValueKey{account, collection, first, ValueClass::Property{field}},
                                            ValueKey{account, collection, last, ValueClass::Property{field}});
  if (limit) scan = std::move(scan).with_limit(*limit);
  auto scanned = store.iterate(scan, [&](ByteView key, ByteView value) -> v016::store::Result<bool> {
    if (key.size() < 4) return true;
    out.push_back(unpacked(platform::codec::decode_fixed_be<uint32_t>(key.data() + key.size() - 4), value));
    return !limit || out.size() < *limit;
  });
  if (!scanned) return std::unexpected(adapter_v016::into_model_error(std::move(scanned.error())));
  return out;
}

}  // namespace

// The reads run one after another on the calling thread, within the bound
// of 16 in flight.
model::Result<std::vector<records::ReadResult>> fetch_values(const v016::store::Store& store, uint32_t account,
                                                             uint8_t collection, uint8_t field,
                                                             const std::vector<uint32_t>& ids) {
  std::vector<records::ReadResult> out;
  out.reserve(ids.size());
  for (uint32_t id : ids) {
    auto value = store.get_value<v016::store::Bytes>(
        ValueKey{account, collection, id, ValueClass::Property{field}},
        [](ByteView, ByteView v) -> v016::store::Result<v016::store::Bytes> { return v016::store::Bytes(v.begin(), v.end()); });
    if (!value) return std::unexpected(adapter_v016::into_model_error(std::move(value.error())));
    if (*value) out.push_back(unpacked(id, **value));
  }
  return out;
}

model::Result<model::ScanPage> SourceV016::scan_records(uint32_t account_id, model::Collection collection,
                                                        std::optional<std::vector<uint8_t>> after, uint32_t limit) {
  const v016::store::Store store = current_store();
  const uint8_t c = static_cast<uint8_t>(collection);
  std::optional<uint32_t> after_id;
  if (after) {
    if (after->size() != 4) return std::unexpected(model::Error::fatal("invalid v0.16 scan cursor"));
    after_id = platform::codec::decode_fixed_be<uint32_t>(after->data());
  }
  std::vector<records::ReadResult> values;
  if (after_id != kLastDocument) {
    auto page = scan_field(store, account_id, c, adapter_v016::kObjectField, after_id ? *after_id + 1 : 0, kLastDocument,
                           std::max<uint32_t>(limit, 1));
    if (!page) return std::unexpected(std::move(page.error()));
    values = std::move(*page);
  }
  std::optional<std::vector<records::ReadResult>> metadata;
  if (collection == model::Collection::Email && !values.empty()) {
    auto meta = scan_field(store, account_id, c, kMetadataField, values.front().document_id,
                           values.back().document_id, std::nullopt);
    if (!meta) return std::unexpected(std::move(meta.error()));
    metadata = std::move(*meta);
  }
  std::optional<std::vector<uint8_t>> next;
  if (!values.empty()) {
    next.emplace();
    platform::codec::put_u32_be(*next, values.back().document_id);
  }
  auto decoded = records::decode(store, account_id, collection, std::move(values), std::move(metadata));
  if (!decoded) return std::unexpected(std::move(decoded.error()));
  return model::ScanPage{std::move(decoded->batch), std::move(next), std::move(decoded->items)};
}

model::Result<model::ReadObjects> SourceV016::read_objects(uint32_t account_id, model::Collection collection,
                                                           const std::vector<uint32_t>& ids) {
  const v016::store::Store store = current_store();
  const uint8_t c = static_cast<uint8_t>(collection);
  auto values = fetch_values(store, account_id, c, adapter_v016::kObjectField, ids);
  if (!values) return std::unexpected(std::move(values.error()));
  std::optional<std::vector<records::ReadResult>> metadata;
  if (collection == model::Collection::Email && !values->empty()) {
    std::vector<uint32_t> found;
    for (const auto& v : *values) found.push_back(v.document_id);
    auto meta = fetch_values(store, account_id, c, kMetadataField, found);
    if (!meta) return std::unexpected(std::move(meta.error()));
    metadata = std::move(*meta);
  }
  return records::decode(store, account_id, collection, std::move(*values), std::move(metadata));
}

}  // namespace source_v016
