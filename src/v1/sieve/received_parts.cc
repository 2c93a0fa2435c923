#include "v1/sieve/received_parts.h"

#include <algorithm>
#include <utility>

namespace v1::sieve {
namespace {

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

generic::email::mime::DateTime date_time_of(const ReceivedDate& d) {
  generic::email::mime::DateTime out;
  out.year = d.year;
  out.month = d.month;
  out.day = d.day;
  out.hour = d.hour;
  out.minute = d.minute;
  out.second = d.second;
  out.tz_hour = d.zone_hours;
  out.tz_minute = d.zone_minutes;
  out.tz_west = d.zone_before_gmt;
  return out;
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

std::string received_ip_text(const ReceivedIp& ip) { return generic::email::mime::received_ip_text(ip); }

std::int64_t received_timestamp(const ReceivedDate& d) { return generic::email::mime::received_timestamp(date_time_of(d)); }

std::string received_date_text(const ReceivedDate& d) { return generic::email::mime::received_date_text(date_time_of(d)); }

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
      return ScriptValue::borrowed_text(generic::email::mime::received_protocol_name(*header.with));
    case ReceivedKind::Tls:
      if (!header.tls_version) return std::nullopt;
      return ScriptValue::borrowed_text(generic::email::mime::received_tls_name(*header.tls_version));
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
