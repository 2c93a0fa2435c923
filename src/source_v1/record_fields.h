// Reading the fields of an archived record of a v1 store: opening the
// stored value (trusted with a check value, validated without one) and
// copying fields out with every reference checked against the payload.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/codec/fixed.h"
#include "v1/store/archive.h"
#include "v1/store/archive_access.h"
#include "v1/store/store_error.h"
#include "v1/types/archived_string.h"

namespace source_v1::records {

// A field copied out of a root that leads outside the payload.
inline v1::store::Error record_copy_error(v1::store::ByteView payload) {
  return v1::store::with_value(v1::store::Error(v1::trc::StoreEvent::DeserializeError), payload)
      .caused_by(TW_TRC_LOCATION);
}

// Reads out of a trusted or validated payload, every reference checked.
// Fields are at offsets from `root`; `at` reads an element of a list the
// same way. The first reference outside the payload clears the shared flag.
class RecordFields {
 public:
  RecordFields(v1::store::ByteView payload, std::size_t root, bool& ok) : p_(payload), root_(root), ok_(&ok) {}
  RecordFields at(std::size_t pos) const { return RecordFields(p_, pos, *ok_); }

  uint8_t u8(std::size_t at) { return in(root_ + at, 1) ? p_[root_ + at] : 0; }
  template <class T>
  T fixed(std::size_t at) {
    return in(root_ + at, sizeof(T)) ? platform::codec::decode_fixed_le<T>(p_.data() + root_ + at) : T{};
  }
  template <class T>
  std::optional<T> optional_fixed(std::size_t at) {
    if (u8(at) == 0) return std::nullopt;
    return fixed<T>(at + 1);
  }
  std::string text(std::size_t at) {
    if (!*ok_) return {};
    auto place = v1::types::read_archived_string(p_, root_ + at);
    if (!place) {
      *ok_ = false;
      return {};
    }
    return std::string(reinterpret_cast<const char*>(p_.data()) + place->first, place->second);
  }
  // A byte string: relative offset and length.
  std::vector<uint8_t> bytes(std::size_t at) {
    const int32_t rel = fixed<int32_t>(at);
    const uint32_t len = fixed<uint32_t>(at + 4);
    const int64_t start = static_cast<int64_t>(root_ + at) + rel;
    if (!*ok_ || start < 0 || !in(static_cast<std::size_t>(start), len)) return {};
    return std::vector<uint8_t>(p_.begin() + start, p_.begin() + start + len);
  }
  std::optional<std::string> optional_text(std::size_t at) {
    if (u8(at) == 0) return std::nullopt;
    return text(at + 1);
  }
  // The element positions of a list of `size`-byte elements.
  std::vector<std::size_t> list(std::size_t at, std::size_t size) {
    const int32_t rel = fixed<int32_t>(at);
    const uint32_t count = fixed<uint32_t>(at + 4);
    const int64_t start = static_cast<int64_t>(root_ + at) + rel;
    std::vector<std::size_t> out;
    if (!*ok_ || start < 0 || !in(static_cast<std::size_t>(start), std::size_t{count} * size)) return out;
    out.reserve(count);
    for (uint32_t i = 0; i < count; ++i) out.push_back(static_cast<std::size_t>(start) + size * i);
    return out;
  }

 private:
  bool in(std::size_t pos, std::size_t len) {
    if (*ok_ && pos <= p_.size() && len <= p_.size() - pos) return true;
    *ok_ = false;
    return false;
  }
  v1::store::ByteView p_;
  std::size_t root_;
  bool* ok_;
};

// Unpacks a stored value and opens its root, trusted or validated.
inline v1::store::Result<v1::store::ArchivedRef> open_record(v1::store::ByteView stored, std::size_t root_size,
                                                      const v1::store::PayloadCheck& validate) {
  auto archive = v1::store::Archive::unpack(stored);
  if (!archive) return std::unexpected(std::move(archive.error()));
  return v1::store::access(std::move(*archive), root_size, validate);
}


}  // namespace source_v1::records
