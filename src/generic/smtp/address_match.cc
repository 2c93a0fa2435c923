#include "generic/smtp/address_match.h"

#include <memory>

#include <unicode/uchar.h>
#include <unicode/ucasemap.h>
#include <unicode/utf8.h>

namespace generic::smtp {

namespace {

bool white_at_start(std::string_view s, std::size_t& next) {
  UChar32 c = 0;
  auto pos = static_cast<std::int32_t>(next);
  U8_NEXT(reinterpret_cast<const std::uint8_t*>(s.data()), pos, static_cast<std::int32_t>(s.size()), c);
  if (c < 0 || !u_isUWhiteSpace(c)) return false;
  next = static_cast<std::size_t>(pos);
  return true;
}

bool white_at_end(std::string_view s, std::size_t& end) {
  UChar32 c = 0;
  auto pos = static_cast<std::int32_t>(end);
  U8_PREV(reinterpret_cast<const std::uint8_t*>(s.data()), 0, pos, c);
  if (c < 0 || !u_isUWhiteSpace(c)) return false;
  end = static_cast<std::size_t>(pos);
  return true;
}

std::string_view trim(std::string_view s) {
  std::size_t start = 0;
  while (start < s.size() && white_at_start(s, start)) {
  }
  std::size_t end = s.size();
  while (end > start && white_at_end(s, end)) {
  }
  return s.substr(start, end - start);
}

std::string lower(std::string_view s) {
  UErrorCode err = U_ZERO_ERROR;
  std::unique_ptr<UCaseMap, decltype(&ucasemap_close)> map(ucasemap_open("", 0, &err), &ucasemap_close);
  if (U_FAILURE(err)) return std::string(s);
  std::string out(s.size() * 3 + 4, '\0');
  err = U_ZERO_ERROR;
  std::int32_t n = ucasemap_utf8ToLower(map.get(), out.data(), static_cast<std::int32_t>(out.size()), s.data(),
                                        static_cast<std::int32_t>(s.size()), &err);
  if (U_FAILURE(err)) return std::string(s);
  out.resize(static_cast<std::size_t>(n));
  return out;
}

}  // namespace

std::expected<AddressMatch, std::string> AddressMatch::parse(std::string_view entry) {
  auto invalid = [&] { return std::unexpected("Invalid address match value " + std::string(entry) + "."); };
  if (entry.starts_with('*')) {
    std::string_view rest = trim(entry.substr(1));
    if (rest.empty()) return invalid();
    return AddressMatch{Kind::kEndsWith, lower(rest)};
  }
  if (entry.ends_with('*')) {
    std::string_view rest = trim(entry.substr(0, entry.size() - 1));
    if (rest.empty()) return invalid();
    return AddressMatch{Kind::kStartsWith, lower(rest)};
  }
  if (entry.find('@') != std::string_view::npos) return AddressMatch{Kind::kEquals, lower(trim(entry))};
  return invalid();
}

}  // namespace generic::smtp
