#include "v1/sieve/received_parts.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

namespace v1::sieve {
namespace {

constexpr std::string_view kReceivedProtocolNames[] = {
    "SMTP",     "ESMTP",     "ESMTPA",     "ESMTPS",   "ESMTPSA",   "LMTP",      "LMTPA",      "LMTPS",
    "LMTPSA",   "MMS",       "UTF8SMTP",   "UTF8SMTPA", "UTF8SMTPS", "UTF8SMTPSA", "UTF8LMTP",  "UTF8LMTPA",
    "UTF8LMTPS", "UTF8LMTPSA", "HTTP",     "HTTPS",    "IMAP",      "POP3",      "Local",
};
constexpr std::string_view kReceivedTlsNames[] = {
    "SSLv2", "SSLv3", "TLSv1.0", "TLSv1.1", "TLSv1.2", "TLSv1.3", "DTLSv1.0", "DTLSv1.2", "DTLSv1.3",
};
constexpr std::string_view kReceivedWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::string_view kReceivedMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool is_utf8_continuation(std::string_view text, std::size_t at) {
  return at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
}

// A text built for the script: borrowed from the arena, or the empty text
// with the failure flagged.
ScriptValue arena_text(ScriptContext& context, std::string text) {
  if (auto stored = context.store(std::move(text))) return ScriptValue::borrowed_text(*stored);
  context.allocation_failed = true;
  return ScriptValue::borrowed_text({});
}

std::optional<ScriptValue> message_text(const ScriptContext& context, const std::optional<ReceivedText>& text) {
  if (!text) return std::nullopt;
  return ScriptValue::borrowed_text(context.resolve(*text));
}

// Days and seconds of the date in local time, before the zone is applied.
std::int64_t received_local_seconds(const ReceivedDate& d) {
  std::int64_t y = std::int64_t{d.year} + 4800 - (d.month < 3 ? 1 : 0);
  std::int64_t m = d.month < 3 ? std::int64_t{d.month} + 9 : std::int64_t{d.month} - 3;
  std::int64_t days = 365 * y + y / 4 - y / 100 + y / 400 + d.day + (62719 * m + 769) / 2048 - 1;
  return 86400 * days + 3600 * std::int64_t{d.hour} + 60 * std::int64_t{d.minute} + d.second - 213635404800;
}

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

std::optional<std::string_view> ScriptContext::store(std::string text) {
  if (text.size() > arena_capacity - std::min(arena_used, arena_capacity)) return std::nullopt;
  arena_used += text.size();
  return std::string_view(arena.emplace_back(std::move(text)));
}

std::string_view ScriptContext::resolve(const ReceivedText& text) const {
  std::string_view source = text.in_raw_message ? raw_message : header_text;
  std::size_t begin = text.offset, end = std::size_t{text.offset} + text.length;
  if (end > source.size()) return {};
  if (text.in_raw_message && (is_utf8_continuation(source, begin) || is_utf8_continuation(source, end))) return {};
  return source.substr(begin, text.length);
}

std::optional<ReceivedPart> received_part_from_name(std::string_view name) {
  using K = ReceivedKind;
  using S = ReceivedSelector;
  static constexpr std::pair<std::string_view, ReceivedPart> kNames[] = {
      {"from", {K::From, S::Any}},   {"from.name", {K::From, S::Name}}, {"from.ip", {K::From, S::Ip}},
      {"ip", {K::Ip, S::Any}},       {"iprev", {K::IpRev, S::Any}},    {"by", {K::By, S::Any}},
      {"by.name", {K::By, S::Name}}, {"by.ip", {K::By, S::Ip}},        {"for", {K::For, S::Any}},
      {"with", {K::With, S::Any}},   {"tls", {K::Tls, S::Any}},        {"cipher", {K::Cipher, S::Any}},
      {"id", {K::Id, S::Any}},       {"ident", {K::Ident, S::Any}},    {"date", {K::Date, S::Any}},
      {"date.raw", {K::DateRaw, S::Any}},
  };
  for (const auto& [text, part] : kNames)
    if (text == name) return part;
  return std::nullopt;
}

std::string received_ip_text(const ReceivedIp& ip) {
  if (const auto* v4 = std::get_if<std::array<std::uint8_t, 4>>(&ip))
    return fmt::format("{}.{}.{}.{}", (*v4)[0], (*v4)[1], (*v4)[2], (*v4)[3]);
  const auto& b = std::get<std::array<std::uint8_t, 16>>(ip);
  std::array<std::uint16_t, 8> groups{};
  for (std::size_t i = 0; i < 8; ++i) groups[i] = static_cast<std::uint16_t>(b[2 * i] << 8 | b[2 * i + 1]);
  bool mapped = groups[5] == 0xFFFF;
  for (std::size_t i = 0; i < 5; ++i) mapped = mapped && groups[i] == 0;
  if (mapped) return fmt::format("::ffff:{}.{}.{}.{}", b[12], b[13], b[14], b[15]);
  // The first longest run of zero groups, if two or more long.
  std::size_t best_at = 8, best_len = 0;
  for (std::size_t i = 0; i < 8;) {
    if (groups[i] != 0) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < 8 && groups[j] == 0) ++j;
    if (j - i > best_len) {
      best_at = i;
      best_len = j - i;
    }
    i = j;
  }
  if (best_len < 2) best_at = 8;
  std::string out;
  for (std::size_t i = 0; i < 8; ++i) {
    if (i == best_at) {
      out += "::";
      i += best_len - 1;
      continue;
    }
    if (!out.empty() && out.back() != ':') out += ':';
    out += fmt::format("{:x}", groups[i]);
  }
  return out;
}

std::int64_t received_timestamp(const ReceivedDate& d) {
  std::int64_t offset = 3600 * std::int64_t{d.zone_hours} + 60 * std::int64_t{d.zone_minutes};
  std::int64_t local = received_local_seconds(d);
  return d.zone_before_gmt ? local + offset : local - offset;
}

std::string received_date_text(const ReceivedDate& d) {
  std::int64_t day_number = floor_div(received_local_seconds(d), 86400);
  std::int64_t weekday = ((day_number + 4) % 7 + 7) % 7;
  std::size_t month_index = d.month == 0 ? 0 : std::size_t{d.month} - 1;
  std::string_view month = month_index < 12 ? kReceivedMonths[month_index] : std::string_view();
  bool minus = d.zone_before_gmt && (d.zone_hours != 0 || d.zone_minutes != 0);
  return fmt::format("{}, {} {} {:04} {:02}:{:02}:{:02} {}{:02}{:02}", kReceivedWeekdays[weekday], d.day, month, d.year,
                     d.hour, d.minute, d.second, minus ? '-' : '+', d.zone_hours, d.zone_minutes);
}

std::optional<ScriptValue> received_host_value(ScriptContext& context, ReceivedSelector selector,
                                               const ReceivedHost& host) {
  if (const auto* name = std::get_if<ReceivedText>(&host)) {
    if (selector == ReceivedSelector::Ip) return std::nullopt;
    return ScriptValue::borrowed_text(context.resolve(*name));
  }
  if (selector == ReceivedSelector::Name) return std::nullopt;
  return arena_text(context, received_ip_text(std::get<ReceivedIp>(host)));
}

std::optional<ScriptValue> received_part_value(ScriptContext& context, ReceivedKind kind, ReceivedSelector selector,
                                               const ReceivedHeader& header) {
  switch (kind) {
    case ReceivedKind::From: {
      const std::optional<ReceivedHost>& host = header.from ? header.from : header.helo;
      if (!host) return std::nullopt;
      return received_host_value(context, selector, *host);
    }
    case ReceivedKind::By:
      if (!header.by) return std::nullopt;
      return received_host_value(context, selector, *header.by);
    case ReceivedKind::Ip:
      if (!header.from_ip) return std::nullopt;
      return arena_text(context, received_ip_text(*header.from_ip));
    case ReceivedKind::IpRev: return message_text(context, header.iprev);
    case ReceivedKind::For: return message_text(context, header.for_text);
    case ReceivedKind::Cipher: return message_text(context, header.tls_cipher);
    case ReceivedKind::Id: return message_text(context, header.id);
    case ReceivedKind::Ident: return message_text(context, header.ident);
    case ReceivedKind::With:
      if (!header.with) return std::nullopt;
      return ScriptValue::borrowed_text(kReceivedProtocolNames[static_cast<std::size_t>(*header.with)]);
    case ReceivedKind::Tls:
      if (!header.tls_version) return std::nullopt;
      return ScriptValue::borrowed_text(kReceivedTlsNames[static_cast<std::size_t>(*header.tls_version)]);
    case ReceivedKind::Date:
      if (!header.date) return std::nullopt;
      return ScriptValue::integer(received_timestamp(*header.date));
    case ReceivedKind::DateRaw:
      if (!header.date) return std::nullopt;
      return arena_text(context, received_date_text(*header.date));
  }
  return std::nullopt;
}

}  // namespace v1::sieve
