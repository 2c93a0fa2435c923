// A message keyword of version 1: one of the 29 system keywords (tags 1 to
// 29, stored values that never change) or a custom keyword (tag 0) held as
// its lower-case text.
//
// Archived form (inside the store's zero-copy archives):
//   keyword := tag:u8 [text:string]       the text only for tag 0
// with `string` the 8-byte field of archived_string.h.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace v1::types {

class Keyword {
 public:
  static constexpr uint8_t kOther = 0;
  static constexpr uint8_t kSeen = 1, kDraft = 2, kFlagged = 3, kAnswered = 4, kRecent = 5;
  static constexpr uint8_t kHasAttachment = 16, kHasNoAttachment = 18;
  static constexpr uint8_t kSystemCount = 29;
  // Custom keyword texts are cut after the character that crosses this.
  static constexpr std::size_t kMaxTextBytes = 1024;

  // REQUIRES: 1 <= tag <= 29.
  static Keyword system(uint8_t tag) { return Keyword(tag, {}); }

  // The tag of a system name: "$" or "\" and a system name (ASCII case
  // ignored), 4 to 16 bytes in all; nothing otherwise.
  static std::optional<uint8_t> from_system_name(std::string_view text);
  // Any text: a system keyword, else a custom keyword lower-cased (ASCII
  // letters only) and cut as above. Never fails.
  static Keyword parse(std::string_view text);
  // A keyword given as a key under "keywords": a system name, else 1 to 255
  // bytes of printable ASCII without ( ) { ] % * " \, lower-cased.
  static std::optional<Keyword> from_jmap_key(std::string_view text);

  uint8_t tag() const { return tag_; }
  bool is_system() const { return tag_ != kOther; }
  // "$seen" ... for system keywords, the stored text for custom ones.
  std::string_view as_str() const;

  // Appends the archived keyword, which stands at `field_pos` of the archive;
  // a custom text longer than 8 bytes was placed at `text_pos`. Fails with
  // the archive's message when the offset does not fit.
  std::expected<void, std::string> resolve_archived(std::vector<uint8_t>& out, std::size_t field_pos,
                                                    std::size_t text_pos) const;

  // Reads the archived keyword at `field_pos`; nothing for an unknown tag or
  // a text outside the buffer.
  static std::optional<Keyword> read_archived(std::span<const uint8_t> buffer, std::size_t field_pos);

  friend bool operator==(const Keyword&, const Keyword&) = default;

 private:
  Keyword(uint8_t tag, std::string text) : tag_(tag), text_(std::move(text)) {}
  uint8_t tag_ = kOther;
  std::string text_;
};

}  // namespace v1::types
