#include "generic/email/mime/header_values.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <map>

#include "platform/text/ascii.h"
#include "generic/email/mime/decode.h"

namespace generic::email::mime {
namespace {

using platform::text::ascii_lower;
using platform::text::equal_ignoring_ascii_case;

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Skips a comment that starts at `s[i]` == '(' (nested, with quoted pairs);
// returns the position after it and its text.
std::size_t skip_comment(std::string_view s, std::size_t i, std::string* text) {
  int depth = 0;
  std::size_t start = i + 1;
  for (; i < s.size(); ++i) {
    if (s[i] == '\\') {
      ++i;
    } else if (s[i] == '(') {
      ++depth;
    } else if (s[i] == ')') {
      if (--depth == 0) {
        if (text) *text = std::string(s.substr(start, i - start));
        return i + 1;
      }
    }
  }
  if (text) *text = std::string(s.substr(start));
  return s.size();
}

// Reads a quoted string starting at `s[i]` == '"'; appends its content.
std::size_t read_quoted(std::string_view s, std::size_t i, std::string& out) {
  for (++i; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      out.push_back(s[++i]);
    } else if (s[i] == '"') {
      return i + 1;
    } else if (s[i] != '\r' && s[i] != '\n') {
      out.push_back(s[i]);
    }
  }
  return s.size();
}

std::string without_comments(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    if (s[i] == '(') {
      i = skip_comment(s, i, nullptr);
      out.push_back(' ');
    } else if (s[i] == '"') {
      out.push_back('"');
      std::size_t j = i + 1;
      for (; j < s.size() && s[j] != '"'; ++j)
        if (s[j] == '\\') ++j;
      j = std::min(j + 1, s.size());
      out.append(s.substr(i + 1, j - i - 1));
      i = j;
    } else {
      out.push_back(s[i++]);
    }
  }
  return out;
}

struct AddressBuilder {
  AddressList list;
  std::string phrase;         // display name, raw (encoded words still encoded)
  std::string bare;           // the non-space bytes outside quotes and angles
  std::optional<std::string> angle;
  std::optional<std::string> comment;
  std::optional<std::size_t> group_head;

  void end_address() {
    std::string name = decode_unstructured(phrase);
    if (angle) {
      Address a;
      if (!name.empty()) a.name = std::move(name);
      else if (comment && !comment->empty()) a.name = decode_unstructured(*comment);
      if (!angle->empty()) a.address = std::move(*angle);
      list.push_back(std::move(a));
    } else if (!bare.empty()) {
      Address a;
      a.address = fallback_to_utf8(bare);
      if (comment && !comment->empty()) a.name = decode_unstructured(*comment);
      list.push_back(std::move(a));
    }
    phrase.clear();
    bare.clear();
    angle.reset();
    comment.reset();
  }
  void end_group() {
    end_address();
    if (group_head) list[*group_head].group_members = static_cast<uint32_t>(list.size() - *group_head - 1);
    group_head.reset();
  }
};

}  // namespace

AddressList parse_address_list(std::string_view s) {
  AddressBuilder b;
  bool pending_space = false;
  for (std::size_t i = 0; i < s.size();) {
    char c = s[i];
    if (is_space(c)) {
      pending_space = !b.phrase.empty();
      ++i;
    } else if (c == '(') {
      std::string text;
      i = skip_comment(s, i, &text);
      if (!b.comment) b.comment = std::move(text);
    } else if (c == '"') {
      if (pending_space) b.phrase.push_back(' ');
      pending_space = false;
      std::string q;
      i = read_quoted(s, i, q);
      b.phrase += q;
      b.bare += q;
    } else if (c == '<') {
      std::size_t end = s.find('>', i);
      if (end == std::string_view::npos) end = s.size();
      std::string addr;
      for (char a : s.substr(i + 1, end - i - 1))
        if (!is_space(a)) addr.push_back(a);
      // A source route ("@a,@b:user@host") is dropped.
      if (!addr.empty() && addr[0] == '@') {
        auto colon = addr.find(':');
        addr = colon == std::string::npos ? std::string() : addr.substr(colon + 1);
      }
      b.angle = fallback_to_utf8(addr);
      i = std::min(end + 1, s.size());
    } else if (c == ':' && !b.angle && !b.group_head) {
      b.list.push_back(Address{b.phrase.empty() ? std::nullopt : std::optional(decode_unstructured(b.phrase)),
                               std::nullopt, 0});
      b.group_head = b.list.size() - 1;
      b.phrase.clear();
      b.bare.clear();
      b.comment.reset();
      pending_space = false;
      ++i;
    } else if (c == ',') {
      b.end_address();
      pending_space = false;
      ++i;
    } else if (c == ';') {
      if (b.group_head) b.end_group();
      else b.end_address();
      pending_space = false;
      ++i;
    } else {
      if (pending_space) b.phrase.push_back(' ');
      pending_space = false;
      b.phrase.push_back(c);
      b.bare.push_back(c);
      ++i;
    }
  }
  if (b.group_head) b.end_group();
  else b.end_address();
  return std::move(b.list);
}

int64_t DateTime::to_timestamp() const {
  // Days from civil (proleptic Gregorian), after H. Hinnant's algorithm.
  int64_t y = static_cast<int64_t>(year) - (month <= 2 ? 1 : 0);
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  int64_t m = month;
  int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + day - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  int64_t days = era * 146097 + doe - 719468;
  int64_t offset = static_cast<int64_t>(tz_hour) * 3600 + static_cast<int64_t>(tz_minute) * 60;
  int64_t t = days * 86400 + hour * 3600 + minute * 60 + second;
  return tz_west ? t + offset : t - offset;
}

namespace {

std::optional<int> number(std::string_view s) {
  int v = 0;
  if (s.empty() || s.size() > 9) return std::nullopt;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

}  // namespace

std::optional<DateTime> parse_date_time(std::string_view raw) {
  std::string text = without_comments(raw);
  std::vector<std::string_view> tok;
  std::string_view s = text;
  for (std::size_t i = 0; i < s.size();) {
    if (is_space(s[i]) || s[i] == ',') {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < s.size() && !is_space(s[j]) && s[j] != ',') ++j;
    tok.push_back(s.substr(i, j - i));
    i = j;
  }
  std::size_t k = 0;
  if (k < tok.size() && !tok[k].empty() && !(tok[k][0] >= '0' && tok[k][0] <= '9')) ++k;  // day of week
  if (tok.size() < k + 4) return std::nullopt;
  auto day = number(tok[k]);
  static constexpr std::array<std::string_view, 12> kMonths = {"jan", "feb", "mar", "apr", "may", "jun",
                                                              "jul", "aug", "sep", "oct", "nov", "dec"};
  int month = 0;
  if (tok[k + 1].size() >= 3)
    for (int m = 0; m < 12; ++m)
      if (equal_ignoring_ascii_case(tok[k + 1].substr(0, 3), kMonths[m])) month = m + 1;
  auto year = number(tok[k + 2]);
  if (!day || !month || !year || *day < 1 || *day > 31) return std::nullopt;
  int y = *year;
  if (tok[k + 2].size() == 2) y += y < 50 ? 2000 : 1900;
  else if (tok[k + 2].size() == 3) y += 1900;
  if (y > 65535) return std::nullopt;
  std::string_view time = tok[k + 3];
  int hms[3] = {0, 0, 0};
  int fields = 0;
  for (std::size_t i = 0; i <= time.size() && fields < 3;) {
    std::size_t j = time.find(':', i);
    if (j == std::string_view::npos) j = time.size();
    auto v = number(time.substr(i, j - i));
    if (!v) return std::nullopt;
    hms[fields++] = *v;
    i = j + 1;
    if (j == time.size()) break;
  }
  if (fields < 2 || hms[0] > 23 || hms[1] > 59 || hms[2] > 60) return std::nullopt;
  DateTime d;
  d.year = static_cast<uint16_t>(y);
  d.month = static_cast<uint8_t>(month);
  d.day = static_cast<uint8_t>(*day);
  d.hour = static_cast<uint8_t>(hms[0]);
  d.minute = static_cast<uint8_t>(hms[1]);
  d.second = static_cast<uint8_t>(hms[2]);
  if (tok.size() > k + 4) {
    std::string_view z = tok[k + 4];
    if ((z[0] == '+' || z[0] == '-') && z.size() == 5) {
      auto v = number(z.substr(1));
      if (!v) return std::nullopt;
      d.tz_hour = static_cast<uint8_t>(*v / 100);
      d.tz_minute = static_cast<uint8_t>(*v % 100);
      d.tz_west = z[0] == '-';
    } else {
      static const std::map<std::string, int> kZones = {{"ut", 0},   {"gmt", 0},  {"z", 0},    {"utc", 0},
                                                        {"est", -5}, {"edt", -4}, {"cst", -6}, {"cdt", -5},
                                                        {"mst", -7}, {"mdt", -6}, {"pst", -8}, {"pdt", -7}};
      auto it = kZones.find(platform::text::ascii_lowercase(z));
      if (it != kZones.end()) {
        d.tz_hour = static_cast<uint8_t>(std::abs(it->second));
        d.tz_west = it->second < 0;
      }
    }
  }
  return d;
}

TextList parse_message_ids(std::string_view raw) {
  std::string s = without_comments(raw);
  TextList out;
  bool angled = false;
  for (std::size_t i = 0; i < s.size();) {
    if (s[i] != '<') {
      ++i;
      continue;
    }
    std::size_t end = s.find('>', i);
    if (end == std::string::npos) break;
    std::string id;
    for (char c : std::string_view(s).substr(i + 1, end - i - 1))
      if (!is_space(c) && c != '"') id.push_back(c);
    if (!id.empty()) out.push_back(fallback_to_utf8(id));
    angled = true;
    i = end + 1;
  }
  if (angled) return out;
  // No angle brackets: every word is an identifier.
  for (std::size_t i = 0; i < s.size();) {
    if (is_space(s[i]) || s[i] == ',') {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < s.size() && !is_space(s[j]) && s[j] != ',') ++j;
    out.push_back(fallback_to_utf8(std::string_view(s).substr(i, j - i)));
    i = j;
  }
  return out;
}

namespace {

std::string percent_decode(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    auto hex = [](char c) {
      return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    };
    if (s[i] == '%' && i + 2 < s.size() + 0 && hex(s[i + 1]) >= 0 && hex(s[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex(s[i + 1]) * 16 + hex(s[i + 2])));
      i += 2;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

struct Section {
  std::string value;
  bool extended = false;
};

}  // namespace

std::optional<ContentType> parse_content_type(std::string_view raw) {
  std::string s = unfold(raw);
  std::size_t i = 0;
  auto skip_cfws = [&] {
    while (i < s.size()) {
      if (is_space(s[i])) ++i;
      else if (s[i] == '(') i = skip_comment(s, i, nullptr);
      else break;
    }
  };
  auto token = [&](std::string_view stops) {
    std::string t;
    while (i < s.size() && !is_space(s[i]) && s[i] != '(' && stops.find(s[i]) == std::string_view::npos)
      t.push_back(ascii_lower(s[i++]));
    return fallback_to_utf8(t);
  };
  skip_cfws();
  ContentType ct;
  ct.type = token("/;");
  if (ct.type.empty()) return std::nullopt;
  skip_cfws();
  if (i < s.size() && s[i] == '/') {
    ++i;
    skip_cfws();
    ct.subtype = token(";");
  }
  // Parameters, sections of RFC 2231 continuations gathered by name.
  std::vector<std::string> order;
  std::map<std::string, std::map<int, Section>> sections;
  while (i < s.size()) {
    std::size_t semi = s.find(';', i);
    if (semi == std::string::npos) break;
    i = semi + 1;
    skip_cfws();
    std::string attr = token("=;");
    skip_cfws();
    if (attr.empty() || i >= s.size() || s[i] != '=') continue;
    ++i;
    skip_cfws();
    std::string value;
    if (i < s.size() && s[i] == '"') {
      i = read_quoted(s, i, value);
    } else {
      while (i < s.size() && s[i] != ';' && !is_space(s[i])) value.push_back(s[i++]);
    }
    Section sec;
    sec.value = std::move(value);
    int index = -1;
    if (!attr.empty() && attr.back() == '*') {
      sec.extended = true;
      attr.pop_back();
    }
    if (auto star = attr.find('*'); star != std::string::npos) {
      auto n = number(std::string_view(attr).substr(star + 1));
      if (n) {
        index = *n;
        attr.resize(star);
      }
    }
    if (!sections.contains(attr)) order.push_back(attr);
    auto& m = sections[attr];
    m.emplace(index < 0 ? 0 : index, std::move(sec));
  }
  for (const auto& name : order) {
    const auto& secs = sections[name];
    std::string charset;
    std::string bytes;
    bool any_extended = false;
    bool first = true;
    for (const auto& [n, sec] : secs) {
      if (sec.extended) {
        std::string_view v = sec.value;
        if (first) {
          auto q1 = v.find('\'');
          auto q2 = q1 == std::string_view::npos ? q1 : v.find('\'', q1 + 1);
          if (q2 != std::string_view::npos) {
            charset = std::string(v.substr(0, q1));
            v = v.substr(q2 + 1);
          }
        }
        bytes += percent_decode(v);
        any_extended = true;
      } else {
        bytes += sec.value;
      }
      first = false;
    }
    std::string value;
    if (any_extended) charset_to_utf8(charset, bytes, value);
    else value = decode_unstructured(bytes);
    ct.params.emplace_back(name, std::move(value));
  }
  return ct;
}

HeaderValue parse_header_value(HeaderName name, std::string_view raw) {
  switch (name) {
    case HeaderName::From: case HeaderName::To: case HeaderName::Cc: case HeaderName::Bcc:
    case HeaderName::ReplyTo: case HeaderName::Sender: case HeaderName::ResentTo: case HeaderName::ResentFrom:
    case HeaderName::ResentBcc: case HeaderName::ResentCc: case HeaderName::ResentSender:
      return parse_address_list(raw);
    case HeaderName::Date: case HeaderName::ResentDate:
      if (auto d = parse_date_time(raw)) return *d;
      return Empty{};
    case HeaderName::MessageId: case HeaderName::ContentId: case HeaderName::ResentMessageId: {
      TextList ids = parse_message_ids(raw);
      if (ids.empty()) return Empty{};
      return std::move(ids.front());
    }
    case HeaderName::InReplyTo: case HeaderName::References:
      return parse_message_ids(raw);
    case HeaderName::Keywords: case HeaderName::ContentLanguage: {
      TextList out;
      std::string s = unfold(raw);
      std::size_t i = 0;
      while (i <= s.size()) {
        std::size_t j = s.find(',', i);
        if (j == std::string::npos) j = s.size();
        std::string item = decode_unstructured(std::string_view(s).substr(i, j - i));
        if (!item.empty()) out.push_back(std::move(item));
        i = j + 1;
      }
      return out;
    }
    case HeaderName::ContentType: case HeaderName::ContentDisposition:
      if (auto ct = parse_content_type(raw)) return std::move(*ct);
      return Empty{};
    default:
      return decode_unstructured(raw);
  }
}

}  // namespace generic::email::mime
