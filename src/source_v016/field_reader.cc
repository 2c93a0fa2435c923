// Bounds-checked reads of archived fields.
#include "source_v016/field_reader.h"

#include "adapter_v016/store_error.h"
#include "generic/trc/location.h"
#include "platform/codec/fixed.h"
#include "platform/text/utf8.h"
#include "source_v016/records.h"
#include "source_v016/store_access.h"
#include "v016/store/archive_access.h"
#include "v016/trc/event_ids.h"

namespace source_v016::records {

using platform::codec::decode_fixed_le;
using v016::store::ByteView;

bool FieldReader::inside(std::size_t pos, std::size_t n) {
  if (ok_ && pos <= p_.size() && p_.size() - pos >= n) return true;
  ok_ = false;
  return false;
}

uint8_t FieldReader::u8(std::size_t pos) { return inside(pos, 1) ? p_[pos] : 0; }

uint16_t FieldReader::u16(std::size_t pos) { return inside(pos, 2) ? decode_fixed_le<uint16_t>(p_.data() + pos) : 0; }

uint32_t FieldReader::u32(std::size_t pos) { return inside(pos, 4) ? decode_fixed_le<uint32_t>(p_.data() + pos) : 0; }

uint64_t FieldReader::u64(std::size_t pos) { return inside(pos, 8) ? decode_fixed_le<uint64_t>(p_.data() + pos) : 0; }

uint8_t FieldReader::tag(std::size_t pos, uint8_t max) {
  const uint8_t t = u8(pos);
  if (t <= max) return t;
  ok_ = false;
  return 0;
}

ByteView FieldReader::raw(std::size_t pos, std::size_t n) { return inside(pos, n) ? p_.subspan(pos, n) : ByteView(); }

std::string FieldReader::text(std::size_t pos) {
  if (!inside(pos, 8)) return {};
  auto t = archived_text(p_, pos);
  if (!t) {
    ok_ = false;
    return {};
  }
  return std::move(*t);
}

std::string FieldReader::boxed_text(std::size_t pos) {
  const std::vector<uint8_t> bytes = byte_list(pos);
  std::string out(bytes.begin(), bytes.end());
  if (!platform::text::is_valid_utf8(out)) {
    ok_ = false;
    return {};
  }
  return out;
}

std::vector<uint8_t> FieldReader::byte_list(std::size_t pos) {
  if (!inside(pos, 8)) return {};
  auto bytes = v016::store::archived_bytes(p_, pos);
  if (!bytes) {
    ok_ = false;
    return {};
  }
  return std::vector<uint8_t>(bytes->begin(), bytes->end());
}

FieldReader::Items FieldReader::list(std::size_t pos, std::size_t item_size) {
  if (!inside(pos, 8)) return {};
  auto items = v016::store::archived_list(p_, pos, item_size);
  if (!items) {
    ok_ = false;
    return {};
  }
  const std::size_t start = items->empty() ? 0 : static_cast<std::size_t>(items->data() - p_.data());
  return Items{start, items->size() / item_size, item_size};
}

model::Error conversion_error(ByteView payload) {
  return adapter_v016::into_model_error(v016::store::Error(v016::trc::StoreEvent::DeserializeError)
                              .ctx(v016::trc::Key::Value, v016::trc::Value::from_bytes(payload))
                              .caused_by(TW_TRC_LOCATION));
}

}  // namespace source_v016::records
