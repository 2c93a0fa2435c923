#include "v1/types/keyword.h"

#include <array>

#include "platform/text/ascii.h"
#include "platform/text/utf8.h"
#include "v1/types/archived_string.h"

namespace v1::types {
namespace {

// Texts of the system keywords, by tag - 1. Stored tags: never reorder.
constexpr std::array<std::string_view, Keyword::kSystemCount> kSystemNames = {
    "$seen",      "$draft",        "$flagged",      "$answered",      "$recent",          "$important",
    "$phishing",  "$junk",         "$notjunk",      "$deleted",       "$forwarded",       "$mdnsent",
    "$autosent",  "$canunsubscribe", "$followed",   "$hasattachment", "$hasmemo",         "$hasnoattachment",
    "$imported",  "$istrusted",    "$mailflagbit0", "$mailflagbit1",  "$mailflagbit2",    "$maskedemail",
    "$memo",      "$muted",        "$new",          "$notify",        "$unsubscribed"};

// Bytes a keyword key may hold: 0x21 to 0x7E except ( ) { ] % * " and \.
constexpr std::array<bool, 256> kKeyBytes = [] {
  std::array<bool, 256> t{};
  for (int c = 0x21; c <= 0x7E; ++c) t[static_cast<std::size_t>(c)] = true;
  for (char c : std::string_view("(){]%*\"\\")) t[static_cast<unsigned char>(c)] = false;
  return t;
}();

std::string lower_ascii(std::string_view text) { return platform::text::ascii_lowercase(text); }

}  // namespace

std::optional<uint8_t> Keyword::from_system_name(std::string_view text) {
  if (text.size() < 4 || text.size() > 16 || (text[0] != '$' && text[0] != '\\')) return std::nullopt;
  std::string_view rest = text.substr(1);
  for (std::size_t i = 0; i < kSystemNames.size(); ++i)
    if (platform::text::equal_ignoring_ascii_case(rest, kSystemNames[i].substr(1)))
      return static_cast<uint8_t>(i + 1);
  return std::nullopt;
}

Keyword Keyword::parse(std::string_view text) {
  if (auto tag = from_system_name(text)) return system(*tag);
  if (text.size() > kMaxTextBytes) {
    // Keep the character that crosses the limit whole.
    std::size_t cut = kMaxTextBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    std::size_t len = platform::text::utf8_char_length(text, cut);
    text = text.substr(0, cut + (len == 0 ? 1 : len));
  }
  return Keyword(kOther, lower_ascii(text));
}

std::optional<Keyword> Keyword::from_jmap_key(std::string_view text) {
  if (auto tag = from_system_name(text)) return system(*tag);
  if (text.empty() || text.size() > 255) return std::nullopt;
  for (unsigned char c : text)
    if (!kKeyBytes[c]) return std::nullopt;
  return Keyword(kOther, lower_ascii(text));
}

std::string_view Keyword::as_str() const { return tag_ == kOther ? std::string_view(text_) : kSystemNames[tag_ - 1]; }

std::expected<void, std::string> Keyword::resolve_archived(std::vector<uint8_t>& out, std::size_t field_pos,
                                                           std::size_t text_pos) const {
  out.push_back(tag_);
  if (tag_ != kOther) return {};
  return put_archived_string(out, text_, field_pos + 1, text_pos);
}

}  // namespace v1::types

namespace v1::types {

std::optional<Keyword> Keyword::read_archived(std::span<const uint8_t> buffer, std::size_t field_pos) {
  if (field_pos >= buffer.size()) return std::nullopt;
  const uint8_t tag = buffer[field_pos];
  if (tag > kSystemCount) return std::nullopt;
  if (tag != kOther) return system(tag);
  auto text = read_archived_string(buffer, field_pos + 1);
  if (!text) return std::nullopt;
  return Keyword(kOther, std::string(reinterpret_cast<const char*>(buffer.data()) + text->first, text->second));
}

}  // namespace v1::types
