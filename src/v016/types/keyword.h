// Keyword: a message keyword of version 0.16, one of the 29 known keywords
// (tags 1 to 29) or another keyword holding its text (tag 0).
//
//   archived item (12 bytes, little-endian) :=
//     tag:u8 pad:u8[3] offset:i32 length:u32
//   for tag 0 the text is `length` bytes at (position of byte 4) + offset;
//   for tags 1 to 29 bytes 4 to 11 are not read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace v016::types {

class Keyword {
 public:
  static constexpr uint8_t kOther = 0;
  static constexpr uint8_t kLastKnown = 29;

  // REQUIRES: 1 <= tag <= 29.
  static Keyword known(uint8_t tag) { return Keyword(tag, {}); }
  static Keyword other(std::string text) { return Keyword(kOther, std::move(text)); }

  // The keyword of a name: a known keyword when the name, after a leading
  // dollar sign or backslash, matches one without regard to ASCII case
  // ("\Seen" and "$SEEN" are $seen); any other name is an other keyword,
  // kept unchanged ("$seen2").
  static Keyword parse(std::string_view name);

  uint8_t tag() const { return tag_; }
  bool is_other() const { return tag_ == kOther; }
  // The text of an other keyword; empty for a known one.
  const std::string& other_text() const { return text_; }

  // The owned keyword of the archived item at `item` in `payload`. Nothing
  // is validated beyond the positions read: the archive was validated or
  // trusted when it was accessed. Absent only when a trusted archive is
  // corrupt: the item or its text lies outside the payload, or the tag is
  // above 29.
  static std::optional<Keyword> from_archived(std::span<const uint8_t> payload, std::size_t item);

  // The keyword's text: a known keyword's name ("$seen" ... "$unsubscribed",
  // "$MailFlagBit0" to "$MailFlagBit2" with their capitals), an other
  // keyword's stored text unchanged.
  std::string text() const;

  // Fills the zeroed 12-byte archived item of variant `tag` lying at
  // `item_pos` in the archive; for tag 0 its text was written before, at
  // `text_pos`, `text_len` bytes long. False (and nothing written) when the
  // text lies further from byte 4 of the item than a signed 32-bit offset
  // reaches. REQUIRES: tag <= 29.
  static bool resolve_archived(uint32_t tag, uint32_t text_pos, uint32_t text_len, uint64_t item_pos,
                               std::span<uint8_t, 12> item);

  friend bool operator==(const Keyword&, const Keyword&) = default;

 private:
  Keyword(uint8_t tag, std::string text) : tag_(tag), text_(std::move(text)) {}

  uint8_t tag_;
  std::string text_;
};

}  // namespace v016::types
