// Bounds-checked reads of a stored record in the store's zero-copy archive
// form (layout rules in stored_objects.h): a text or list field is usable
// only when what it refers to lies inside the archive and before the field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/codec/fixed.h"
#include "platform/text/utf8.h"
#include "v1/store/bytes.h"
#include "v1/types/archived_string.h"

namespace v1::groupware {

class CheckedArchiveReader {
 public:
  explicit CheckedArchiveReader(v1::store::ByteView archive) : a_(archive) {}

  bool has(std::size_t pos, std::size_t width) const { return pos <= a_.size() && a_.size() - pos >= width; }
  // REQUIRES: has(pos, width of the read).
  uint8_t u8(std::size_t pos) const { return a_[pos]; }
  uint32_t u32(std::size_t pos) const { return platform::codec::decode_fixed_le<uint32_t>(a_.data() + pos); }
  uint64_t u64(std::size_t pos) const { return platform::codec::decode_fixed_le<uint64_t>(a_.data() + pos); }

  // A UTF-8 text field, or none when it is unusable.
  std::optional<std::string_view> text(std::size_t pos) const {
    auto at = types::read_archived_string(a_, pos);
    if (!at || (at->first != pos && at->first + at->second > pos)) return std::nullopt;
    std::string_view t(reinterpret_cast<const char*>(a_.data()) + at->first, at->second);
    if (!platform::text::is_valid_utf8(t)) return std::nullopt;
    return t;
  }
  // Whether an optional text field (present:u8 text) is usable: tag 0, or
  // tag 1 with a usable text.
  bool optional_text_ok(std::size_t pos) const {
    if (!has(pos, 1 + types::kArchivedStringSize)) return false;
    return u8(pos) == 0 || (u8(pos) == 1 && text(pos + 1).has_value());
  }
  // An optional text: none when absent; `bad` set when the tag or text is
  // unusable.
  std::optional<std::string_view> optional_text(std::size_t pos, bool& bad) const {
    if (!optional_text_ok(pos)) {
      bad = true;
      return std::nullopt;
    }
    if (u8(pos) == 0) return std::nullopt;
    return text(pos + 1);
  }
  // (first element, count) of a list of `width`-byte elements.
  std::optional<std::pair<std::size_t, std::size_t>> list(std::size_t pos, std::size_t width) const {
    if (!has(pos, 8)) return std::nullopt;
    const auto rel = static_cast<int32_t>(u32(pos));
    const std::size_t count = u32(pos + 4);
    const int64_t start = static_cast<int64_t>(pos) + rel;
    if (start < 0 || static_cast<uint64_t>(start) > pos) return std::nullopt;
    const auto first = static_cast<std::size_t>(start);
    if (count != 0 && (pos - first) / width < count) return std::nullopt;
    return std::pair{first, count};
  }

 private:
  v1::store::ByteView a_;
};

}  // namespace v1::groupware
