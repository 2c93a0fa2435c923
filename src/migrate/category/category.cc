#include "migrate/category/category.h"

#include <cstddef>

#include "platform/text/ascii.h"

namespace migrate {
namespace {

constexpr std::array<std::string_view, Category::COUNT> kNames = {
    "settings", "principals",         "mail",         "calendars", "contacts", "files",
    "sieve",    "identities",         "push_subscriptions", "spam_samples", "reports",
    "archive",  "spam_model",         "queue",        "tasks",     "telemetry",
};

// Length of the UTF-8 sequence starting at `s[i]` when it encodes a Unicode
// white-space character (the White_Space property), else 0.
std::size_t white_space_at(std::string_view s, std::size_t i) {
  auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
  if (c == 0xC2 && i + 1 < s.size() && (b(i + 1) == 0x85 || b(i + 1) == 0xA0)) return 2;
  if (c == 0xE1 && i + 2 < s.size() && b(i + 1) == 0x9A && b(i + 2) == 0x80) return 3;  // U+1680
  if (c == 0xE2 && i + 2 < s.size()) {
    unsigned char c1 = b(i + 1), c2 = b(i + 2);
    if (c1 == 0x80 && (c2 <= 0x8A || c2 == 0xA8 || c2 == 0xA9 || c2 == 0xAF)) return 3;  // U+2000..200A, 2028, 2029, 202F
    if (c1 == 0x81 && c2 == 0x9F) return 3;                                              // U+205F
  }
  if (c == 0xE3 && i + 2 < s.size() && b(i + 1) == 0x80 && b(i + 2) == 0x80) return 3;  // U+3000
  return 0;
}

// Length of the white-space character that ends at `end` (exclusive), else 0.
std::size_t white_space_before(std::string_view s, std::size_t end) {
  for (std::size_t len = 1; len <= 3 && len <= end; ++len) {
    if (white_space_at(s, end - len) == len) return len;
  }
  return 0;
}

std::string_view trim_white_space(std::string_view s) {
  std::size_t begin = 0;
  while (begin < s.size()) {
    std::size_t n = white_space_at(s, begin);
    if (n == 0) break;
    begin += n;
  }
  std::size_t end = s.size();
  while (end > begin) {
    std::size_t n = white_space_before(s, end);
    if (n == 0) break;
    end -= n;
  }
  return s.substr(begin, end - begin);
}

}  // namespace

std::string_view Category::name() const { return kNames[value_]; }

std::array<Category, Category::COUNT> Category::all() {
  std::array<Category, COUNT> out{Settings, Principals, Mail,        Calendars,   Contacts, Files,
                                  Sieve,    Identities, PushSubscriptions, SpamSamples, Reports,
                                  Archive,  SpamModel,  Queue,       Tasks,       Telemetry};
  return out;
}

std::expected<Category, std::string> Category::from_name(std::string_view name) {
  std::string_view trimmed = trim_white_space(name);
  for (std::size_t i = 0; i < COUNT; ++i) {
    if (platform::text::equal_ignoring_ascii_case(trimmed, kNames[i])) return Category(static_cast<Value>(i));
  }
  std::string message = "unknown category ";
  message += name;
  message += " (known: ";
  message += join_names(ALL);
  message += ")";
  return std::unexpected(std::move(message));
}

std::string Category::join_names(uint32_t set) {
  std::string out;
  for (std::size_t n = 0; n < COUNT; ++n) {
    if ((set >> n) & 1u) {
      if (!out.empty()) out += ',';
      out += kNames[n];
    }
  }
  return out;
}

}  // namespace migrate
