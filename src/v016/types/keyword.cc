#include "v016/types/keyword.h"

#include "platform/codec/fixed.h"
#include "platform/text/ascii.h"

#include <cstdint>
#include <string_view>

namespace v016::types {

std::optional<Keyword> Keyword::from_archived(std::span<const uint8_t> payload, std::size_t item) {
  using platform::codec::decode_fixed_le;
  if (item >= payload.size()) return std::nullopt;
  const uint8_t tag = payload[item];
  if (tag > kLastKnown) return std::nullopt;
  if (tag != kOther) return known(tag);
  if (payload.size() - item < 12) return std::nullopt;
  const int64_t start = static_cast<int64_t>(item) + 4 + decode_fixed_le<int32_t>(payload.data() + item + 4);
  const uint64_t length = decode_fixed_le<uint32_t>(payload.data() + item + 8);
  if (start < 0 || static_cast<uint64_t>(start) > payload.size() || payload.size() - start < length) {
    return std::nullopt;
  }
  const char* text = reinterpret_cast<const char*>(payload.data() + start);
  return other(std::string(text, static_cast<std::size_t>(length)));
}

namespace {

constexpr std::string_view kKnown[] = {
    "",          "$seen",        "$draft",        "$flagged",         "$answered",       "$recent",
    "$important", "$phishing",   "$junk",         "$notjunk",         "$deleted",        "$forwarded",
    "$mdnsent",  "$autosent",    "$canunsubscribe", "$followed",      "$hasattachment",  "$hasmemo",
    "$hasnoattachment", "$imported", "$istrusted", "$MailFlagBit0",   "$MailFlagBit1",   "$MailFlagBit2",
    "$maskedemail", "$memo",     "$muted",        "$new",             "$notify",         "$unsubscribed",
};

}  // namespace

Keyword Keyword::parse(std::string_view name) {
  if (name.size() > 1 && (name[0] == '$' || name[0] == '\\')) {
    for (uint8_t tag = 1; tag <= kLastKnown; ++tag) {
      if (platform::text::equal_ignoring_ascii_case(name.substr(1), kKnown[tag].substr(1))) return known(tag);
    }
  }
  return other(std::string(name));
}

std::string Keyword::text() const {
  if (tag_ == kOther || tag_ > kLastKnown) return text_;
  return std::string(kKnown[tag_]);
}

bool Keyword::resolve_archived(uint32_t tag, uint32_t text_pos, uint32_t text_len, uint64_t item_pos,
                               std::span<uint8_t, 12> item) {
  if (tag != kOther) {
    item[0] = static_cast<uint8_t>(tag);
    return true;
  }
  const int64_t offset = static_cast<int64_t>(text_pos) - static_cast<int64_t>(item_pos + 4);
  if (offset < INT32_MIN || offset > INT32_MAX) return false;
  item[0] = 0;
  const uint32_t raw = static_cast<uint32_t>(static_cast<int32_t>(offset));
  for (int i = 0; i < 4; ++i) {
    item[4 + i] = static_cast<uint8_t>(raw >> (8 * i));
    item[8 + i] = static_cast<uint8_t>(text_len >> (8 * i));
  }
  return true;
}

}  // namespace v016::types
