#include "generic/email/mime/received.h"

#include <arpa/inet.h>

#include <cstdio>
#include <vector>

#include "generic/email/mime/header_values.h"
#include "generic/trc/leaf_text.h"
#include "platform/text/ascii.h"

namespace generic::email::mime {
namespace {

using platform::text::equal_ignoring_ascii_case;

constexpr std::string_view kProtocolNames[] = {
    "SMTP",     "ESMTP",     "ESMTPA",     "ESMTPS",   "ESMTPSA",   "LMTP",      "LMTPA",      "LMTPS",
    "LMTPSA",   "MMS",       "UTF8SMTP",   "UTF8SMTPA", "UTF8SMTPS", "UTF8SMTPSA", "UTF8LMTP",  "UTF8LMTPA",
    "UTF8LMTPS", "UTF8LMTPSA", "HTTP",     "HTTPS",    "IMAP",      "POP3",      "Local",
};
constexpr std::string_view kTlsNames[] = {
    "SSLv2", "SSLv3", "TLSv1.0", "TLSv1.1", "TLSv1.2", "TLSv1.3", "DTLSv1.0", "DTLSv1.2", "DTLSv1.3",
};
// The TLS names without "v", as the reader compares them.
constexpr std::string_view kTlsKeys[] = {
    "SSL2", "SSL3", "TLS1.0", "TLS1.1", "TLS1.2", "TLS1.3", "DTLS1.0", "DTLS1.2", "DTLS1.3",
};
constexpr std::string_view kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::string_view kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Seconds of the written date and time, before the zone is applied.
std::int64_t local_seconds(const DateTime& d) {
  std::int64_t y = std::int64_t{d.year} + 4800 - (d.month < 3 ? 1 : 0);
  std::int64_t m = d.month < 3 ? std::int64_t{d.month} + 9 : std::int64_t{d.month} - 3;
  std::int64_t days = 365 * y + y / 4 - y / 100 + y / 400 + d.day + (62719 * m + 769) / 2048 - 1;
  return 86400 * days + 3600 * std::int64_t{d.hour} + 60 * std::int64_t{d.minute} + d.second - 213635404800;
}

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

struct Token {
  enum Kind : std::uint8_t { Word, Comment } kind;
  std::string_view text;  // a comment without its parentheses
};

// The words and comments of `s` (";" separates like white space).
std::vector<Token> tokens_of(std::string_view s) {
  std::vector<Token> out;
  for (std::size_t i = 0; i < s.size();) {
    if (is_blank(s[i]) || s[i] == ';') {
      ++i;
    } else if (s[i] == '(') {
      std::size_t depth = 1, j = i + 1;
      for (; j < s.size() && depth > 0; ++j) {
        if (s[j] == '\\') ++j;
        else if (s[j] == '(') ++depth;
        else if (s[j] == ')') --depth;
      }
      const std::size_t end = depth == 0 ? j - 1 : s.size();
      out.push_back({Token::Comment, s.substr(i + 1, end - std::min(end, i + 1))});
      i = j;
    } else {
      std::size_t j = i;
      while (j < s.size() && !is_blank(s[j]) && s[j] != '(' && s[j] != ';') ++j;
      out.push_back({Token::Word, s.substr(i, j - i)});
      i = j;
    }
  }
  return out;
}

// The position of the last ";" outside comments, or npos.
std::size_t date_separator(std::string_view s) {
  std::size_t found = std::string_view::npos;
  int depth = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\') ++i;
    else if (s[i] == '(') ++depth;
    else if (s[i] == ')' && depth > 0) --depth;
    else if (s[i] == ';' && depth == 0) found = i;
  }
  return found;
}

std::vector<std::string_view> words_of(std::string_view s) {
  std::vector<std::string_view> out;
  for (std::size_t i = 0; i < s.size();) {
    if (is_blank(s[i]) || s[i] == ',') {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < s.size() && !is_blank(s[j]) && s[j] != ',') ++j;
    out.push_back(s.substr(i, j - i));
    i = j;
  }
  return out;
}

std::optional<ReceivedIp> literal_ip(std::string_view word) {
  if (word.size() < 2 || word.front() != '[' || word.back() != ']') return std::nullopt;
  return parse_received_ip(word.substr(1, word.size() - 2));
}

std::optional<ReceivedHostValue> host_of(std::string_view word) {
  if (word.empty()) return std::nullopt;
  if (word.front() == '[') {
    if (auto ip = literal_ip(word)) return ReceivedHostValue(*ip);
    return std::nullopt;
  }
  if (auto ip = parse_received_ip(word)) return ReceivedHostValue(*ip);
  return ReceivedHostValue(std::string(word));
}

std::string_view without_angles(std::string_view word) {
  if (word.size() >= 2 && word.front() == '<' && word.back() == '>') return word.substr(1, word.size() - 2);
  return word;
}

std::optional<ReceivedTlsVersion> tls_version_of(std::string_view word) {
  std::string key;
  for (std::size_t i = 0; i < word.size(); ++i) {
    char c = platform::text::ascii_lower(word[i]);
    if (c == 'v' && i > 0 && (key.ends_with("TLS") || key.ends_with("SSL"))) continue;
    key.push_back(c == '_' ? '.' : static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c));
  }
  if (key == "TLS1" || key == "DTLS1") key += ".0";
  for (std::size_t i = 0; i < std::size(kTlsKeys); ++i)
    if (key == kTlsKeys[i]) return static_cast<ReceivedTlsVersion>(i);
  return std::nullopt;
}

std::optional<ReceivedProtocol> protocol_of(std::string_view word) {
  for (std::size_t i = 0; i < std::size(kProtocolNames); ++i)
    if (equal_ignoring_ascii_case(word, kProtocolNames[i])) return static_cast<ReceivedProtocol>(i);
  return std::nullopt;
}

bool starts_with_ignoring_case(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && equal_ignoring_ascii_case(s.substr(0, prefix.size()), prefix);
}

// TLS details in a comment.
void read_tls_comment(std::string_view comment, Received& out) {
  const auto words = words_of(comment);
  if (words.size() == 1) {
    // "TLS1.3" or "TLS1.2:CIPHER:256".
    std::string_view w = words[0];
    const std::size_t colon = w.find(':');
    if (auto v = tls_version_of(w.substr(0, colon))) {
      out.tls_version = v;
      if (colon != std::string_view::npos) {
        std::string_view rest = w.substr(colon + 1);
        std::string_view cipher = rest.substr(0, rest.find(':'));
        if (!cipher.empty()) out.tls_cipher = std::string(cipher);
      }
      return;
    }
  }
  for (std::size_t i = 0; i < words.size(); ++i) {
    std::string_view w = words[i];
    if (starts_with_ignoring_case(w, "version=")) {
      if (auto v = tls_version_of(w.substr(8))) out.tls_version = v;
    } else if (starts_with_ignoring_case(w, "cipher=")) {
      if (w.size() > 7) out.tls_cipher = std::string(w.substr(7));
    } else if (equal_ignoring_ascii_case(w, "using") && i + 1 < words.size()) {
      if (auto v = tls_version_of(words[i + 1])) out.tls_version = v;
    } else if (equal_ignoring_ascii_case(w, "cipher") && i > 0 && equal_ignoring_ascii_case(words[i - 1], "with") &&
               i + 1 < words.size()) {
      out.tls_cipher = std::string(words[i + 1]);
    }
  }
}

// The comment after the from host: reverse name, address, HELO name, ident.
void read_from_comment(std::string_view comment, Received& out) {
  const auto words = words_of(comment);
  for (std::size_t i = 0; i < words.size(); ++i) {
    std::string_view w = words[i];
    if (starts_with_ignoring_case(w, "helo=") || starts_with_ignoring_case(w, "ehlo=")) {
      if (auto h = host_of(w.substr(5))) out.helo = std::move(h);
    } else if ((equal_ignoring_ascii_case(w, "helo") || equal_ignoring_ascii_case(w, "ehlo")) && i + 1 < words.size()) {
      if (auto h = host_of(words[++i])) out.helo = std::move(h);
    } else if (starts_with_ignoring_case(w, "ident=")) {
      if (w.size() > 6) out.ident = std::string(w.substr(6));
    } else if (auto ip = literal_ip(w)) {
      if (!out.from_ip) out.from_ip = ip;
      if (i > 0 && !out.from_iprev) {
        std::string_view name = words[i - 1];
        if (!literal_ip(name) && name.find('=') == std::string_view::npos) {
          if (const std::size_t at = name.rfind('@'); at != std::string_view::npos) {
            if (at > 0 && !out.ident) out.ident = std::string(name.substr(0, at));
            name = name.substr(at + 1);
          }
          if (!name.empty()) out.from_iprev = std::string(name);
        }
      }
    } else if (auto bare = parse_received_ip(w)) {
      if (!out.from_ip) out.from_ip = bare;
    }
  }
}

}  // namespace

std::string_view received_protocol_name(ReceivedProtocol protocol) {
  const auto i = static_cast<std::size_t>(protocol);
  return i < std::size(kProtocolNames) ? kProtocolNames[i] : std::string_view();
}

std::string_view received_tls_name(ReceivedTlsVersion version) {
  const auto i = static_cast<std::size_t>(version);
  return i < std::size(kTlsNames) ? kTlsNames[i] : std::string_view();
}

std::optional<ReceivedIp> parse_received_ip(std::string_view text) {
  if (starts_with_ignoring_case(text, "ipv6:")) text.remove_prefix(5);
  if (text.empty() || text.size() > 45) return std::nullopt;
  const std::string z(text);
  std::array<std::uint8_t, 4> v4{};
  if (inet_pton(AF_INET, z.c_str(), v4.data()) == 1) return ReceivedIp(v4);
  std::array<std::uint8_t, 16> v6{};
  if (inet_pton(AF_INET6, z.c_str(), v6.data()) == 1) return ReceivedIp(v6);
  return std::nullopt;
}

Received parse_received(std::string_view raw) {
  Received out;
  std::string_view clauses = raw;
  if (const std::size_t semi = date_separator(raw); semi != std::string_view::npos) {
    out.date = parse_date_time(raw.substr(semi + 1));
    clauses = raw.substr(0, semi);
  }
  enum class Clause : std::uint8_t { None, From, By, Via, With, Id, For, TlsCipher };
  Clause clause = Clause::None;
  bool value_next = false;
  for (const Token& t : tokens_of(clauses)) {
    if (t.kind == Token::Comment) {
      read_tls_comment(t.text, out);
      if ((clause == Clause::From || clause == Clause::None) && !value_next) read_from_comment(t.text, out);
      continue;
    }
    if (value_next) {
      value_next = false;
      switch (clause) {
        case Clause::From: out.from = host_of(t.text); break;
        case Clause::By: out.by = host_of(t.text); break;
        case Clause::With: out.with = protocol_of(t.text); break;
        case Clause::Id: out.id = std::string(without_angles(t.text)); break;
        case Clause::For: out.for_address = std::string(without_angles(t.text)); break;
        case Clause::TlsCipher: out.tls_cipher = std::string(t.text); break;
        case Clause::Via: case Clause::None: break;
      }
      continue;
    }
    static constexpr std::pair<std::string_view, Clause> kKeywords[] = {
        {"from", Clause::From}, {"by", Clause::By},   {"via", Clause::Via},        {"with", Clause::With},
        {"id", Clause::Id},     {"for", Clause::For}, {"tls", Clause::TlsCipher},
    };
    for (const auto& [word, c] : kKeywords)
      if (equal_ignoring_ascii_case(t.text, word)) {
        clause = c;
        value_next = true;
      }
  }
  return out;
}

std::string received_ip_text(const ReceivedIp& ip) {
  if (const auto* v4 = std::get_if<std::array<std::uint8_t, 4>>(&ip)) return generic::trc::ipv4_text(*v4);
  return generic::trc::ipv6_text(std::get<std::array<std::uint8_t, 16>>(ip));
}

std::int64_t received_timestamp(const DateTime& d) {
  const std::int64_t offset = 3600 * std::int64_t{d.tz_hour} + 60 * std::int64_t{d.tz_minute};
  const std::int64_t local = local_seconds(d);
  return d.tz_west ? local + offset : local - offset;
}

std::string received_date_text(const DateTime& d) {
  const std::int64_t day_number = floor_div(local_seconds(d), 86400);
  const std::int64_t weekday = ((day_number + 4) % 7 + 7) % 7;
  const std::size_t month_index = d.month == 0 ? 0 : std::size_t{d.month} - 1;
  const std::string_view month = month_index < 12 ? kMonths[month_index] : std::string_view();
  const bool minus = d.tz_west && (d.tz_hour != 0 || d.tz_minute != 0);
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "%.*s, %u %.*s %04u %02u:%02u:%02u %c%02u%02u",
                static_cast<int>(kWeekdays[weekday].size()), kWeekdays[weekday].data(), unsigned{d.day},
                static_cast<int>(month.size()), month.data(), unsigned{d.year}, unsigned{d.hour}, unsigned{d.minute},
                unsigned{d.second}, minus ? '-' : '+', unsigned{d.tz_hour}, unsigned{d.tz_minute});
  return buffer;
}

}  // namespace generic::email::mime
