#include "model/explanation.h"

#include <array>
#include <charconv>
#include <limits>

namespace model {
namespace {

constexpr std::array<std::string_view, 14> kKindNames = {
    "missing",     "deadProperty", "deadAttribute", "deadProperties", "displayName",
    "timeZone",    "defaultAlert", "mailboxRole",   "keyword",        "keywords",
    "mailboxes",   "extraHeaders", "receivedAt",    "logRow",
};

// A decimal number of at most `max`; an optional leading "+" is accepted.
std::optional<uint64_t> parse_number(std::string_view s, uint64_t max) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  uint64_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc{} || end != s.data() + s.size() || v > max) return std::nullopt;
  return v;
}

constexpr uint64_t kU32 = std::numeric_limits<uint32_t>::max();

}  // namespace

std::string Explanation::to_text() const {
  std::string out(kKindNames[static_cast<std::size_t>(kind)]);
  switch (kind) {
    case Kind::DeadProperty:
    case Kind::Keyword:
      out += ':';
      out += text;
      break;
    case Kind::DeadAttribute:
      out += ':';
      out += text;
      out += '=';
      out += value;
      break;
    case Kind::TimeZone:
    case Kind::Keywords:
    case Kind::Mailboxes:
      out += ':';
      out += std::to_string(number);
      break;
    case Kind::DefaultAlert:
      out += ':';
      out += std::to_string(number);
      out += ':';
      out += text;
      break;
    case Kind::LogRow:
      out += ':';
      out += std::to_string(collection);
      out += ':';
      out += std::to_string(number);
      break;
    default:
      break;
  }
  return out;
}

std::optional<Explanation> Explanation::parse(std::string_view text) {
  std::size_t colon = text.find(':');
  std::string_view name = text.substr(0, colon);
  std::optional<std::string_view> arg;
  if (colon != std::string_view::npos) arg = text.substr(colon + 1);

  std::optional<Kind> kind;
  for (std::size_t i = 0; i < kKindNames.size(); ++i) {
    if (kKindNames[i] == name) kind = static_cast<Kind>(i);
  }
  if (!kind) return std::nullopt;

  switch (*kind) {
    case Kind::Missing:
    case Kind::DeadProperties:
    case Kind::DisplayName:
    case Kind::MailboxRole:
    case Kind::ExtraHeaders:
    case Kind::ReceivedAt:
      if (arg) return std::nullopt;
      return simple(*kind);
    case Kind::DeadProperty:
    case Kind::Keyword:
      if (!arg) return std::nullopt;
      return with_text(*kind, std::string(*arg));
    case Kind::DeadAttribute: {
      if (!arg) return std::nullopt;
      std::size_t eq = arg->find('=');
      if (eq == std::string_view::npos) return std::nullopt;
      return dead_attribute(std::string(arg->substr(0, eq)), std::string(arg->substr(eq + 1)));
    }
    case Kind::TimeZone:
    case Kind::Keywords:
    case Kind::Mailboxes: {
      if (!arg) return std::nullopt;
      auto n = parse_number(*arg, kU32);
      if (!n) return std::nullopt;
      return with_number(*kind, static_cast<uint32_t>(*n));
    }
    case Kind::DefaultAlert: {
      if (!arg) return std::nullopt;
      std::size_t sep = arg->find(':');
      if (sep == std::string_view::npos) return std::nullopt;
      auto n = parse_number(arg->substr(0, sep), kU32);
      if (!n) return std::nullopt;
      return default_alert(static_cast<uint32_t>(*n), std::string(arg->substr(sep + 1)));
    }
    case Kind::LogRow: {
      if (!arg) return std::nullopt;
      std::size_t sep = arg->find(':');
      if (sep == std::string_view::npos) return std::nullopt;
      auto c = parse_number(arg->substr(0, sep), 255);
      auto id = parse_number(arg->substr(sep + 1), std::numeric_limits<uint64_t>::max());
      if (!c || !id) return std::nullopt;
      return log_row(static_cast<uint8_t>(*c), *id);
    }
  }
  return std::nullopt;
}

}  // namespace model
