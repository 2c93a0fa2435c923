// Variable references (`${name}`), their header-variable form
// (`${header.to:cc.addr[*]}`) and the names commands assign to.
#include <array>
#include <utility>

#include "platform/text/ascii.h"
#include "v1/sieve/case_map.h"
#include "v1/sieve/compiler_state.h"

namespace v1::sieve {
namespace {

constexpr std::array<std::string_view, 10> kEnvelopeReferenceNames = {
    "from", "to", "by_time_absolute", "by_time_relative", "by_mode", "by_trace", "notify", "orcpt", "ret", "envid"};
constexpr std::array<std::string_view, 10> kEnvelopeAssignmentNames = {
    "from", "to", "bytimeabsolute", "bytimerelative", "bymode", "bytrace", "notify", "orcpt", "ret", "envid"};

template <std::size_t N>
std::optional<std::size_t> find_name(const std::array<std::string_view, N>& names, std::string_view name) {
  for (std::size_t i = 0; i < N; ++i)
    if (names[i] == name) return i;
  return std::nullopt;
}

bool is_blank_char(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

// An index text of a header variable: "*" is 0, empty is `empty`, else a
// signed 32-bit decimal where 0 is stored as 1.
std::optional<std::int32_t> header_index(std::string_view text, std::int32_t empty) {
  if (text == "*") return 0;
  if (text.empty()) return empty;
  std::string_view digits = text;
  bool negative = false;
  if (digits[0] == '+' || digits[0] == '-') {
    negative = digits[0] == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty()) return std::nullopt;
  std::int64_t v = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
    if (v > 2147483648LL) return std::nullopt;
  }
  if (negative) v = -v;
  if (v > 2147483647LL) return std::nullopt;
  return v == 0 ? 1 : static_cast<std::int32_t>(v);
}

std::expected<Variable, ErrorType> header_variable(std::string_view rest) {
  auto fail = [&] { return std::unexpected(ErrorType::with_text(ErrorKind::InvalidExpression, std::string(rest))); };
  HeaderVariable out;
  std::string name, header_index_text, part_index_text, selector;
  bool wildcard = false, closed = false;
  auto complete = [&]() -> bool {
    for (char ch : name) {
      auto c = static_cast<unsigned char>(ch);
      if (c < '!' || c > '~' || c == ':') return false;
    }
    out.names.push_back(HeaderName::parse(name));
    name.clear();
    return true;
  };
  // Reads the text up to ']' (or the end), blanks skipped, from just after '['.
  auto read_index = [&](std::size_t& i, std::string& into) {
    for (++i; i < rest.size() && rest[i] != ']'; ++i)
      if (!is_blank_char(rest[i])) into += rest[i];
    closed = true;
  };
  for (std::size_t i = 0; i < rest.size(); ++i) {
    char c = rest[i];
    if (is_blank_char(c)) continue;
    if (c == '*' && out.names.empty() && name.empty() && !closed && selector.empty()) {
      if (wildcard) return fail();
      wildcard = true;
      continue;
    }
    if (c == ':' && !name.empty() && !wildcard) {
      if (!complete()) return fail();
      continue;
    }
    if (c == '[') {
      if (header_index_text.empty()) read_index(i, header_index_text);
      else if (selector.empty()) read_index(i, part_index_text);
      else return fail();
      continue;
    }
    if (c == '.') {
      for (++i; i < rest.size() && rest[i] != '['; ++i)
        if (!is_blank_char(rest[i])) selector += rest[i];
      if (i < rest.size()) read_index(i, part_index_text);
      continue;
    }
    if (wildcard || closed) return fail();
    name += c;
  }
  if (!name.empty() && !complete()) return fail();
  if (out.names.empty() && !wildcard) return fail();
  auto part = parse_header_part(selector);
  if (!part) return fail();
  out.part = std::move(*part);
  auto hi = header_index(header_index_text, wildcard ? 0 : -1);
  auto pi = header_index(part_index_text, wildcard ? 0 : -1);
  if (!hi || !pi) return fail();
  out.header_index = *hi;
  out.part_index = *pi;
  return Variable{std::move(out)};
}

}  // namespace

std::optional<HeaderPart> parse_header_part(std::string_view selector) {
  std::size_t dot = selector.find('.');
  std::string_view head = selector.substr(0, dot);
  std::string_view rest = dot == std::string_view::npos ? std::string_view() : selector.substr(dot + 1);
  HeaderPart part;
  if (head.empty()) return part;
  if (head.size() < 2 || head.size() > 8) return std::nullopt;
  auto with = [&](HeaderPartKind k) {
    part.kind = k;
    return part;
  };
  if (head == "text") return with(HeaderPartKind::Text);
  if (head == "date") return with(HeaderPartKind::Date);
  if (head == "id") return with(HeaderPartKind::Id);
  if (head == "raw") return with(HeaderPartKind::Raw);
  if (head == "raw_name") return with(HeaderPartKind::RawName);
  if (head == "exists") return with(HeaderPartKind::Exists);
  if (head == "name") {
    part.address = AddressPart::Name;
    return with(HeaderPartKind::Address);
  }
  if (head == "type" || head == "subtype") {
    part.content_type = head == "type" ? ContentTypeKind::Type : ContentTypeKind::Subtype;
    return with(HeaderPartKind::ContentType);
  }
  if (head == "attr") {
    if (rest.empty()) return std::nullopt;
    part.content_type = ContentTypeKind::Attribute;
    part.attribute = std::string(rest);
    return with(HeaderPartKind::ContentType);
  }
  if (head == "addr") {
    if (dot == std::string_view::npos) return with(HeaderPartKind::Address);
    static constexpr std::pair<std::string_view, AddressPart> kParts[] = {
        {"addr.local", AddressPart::LocalPart}, {"addr.domain", AddressPart::Domain}, {"all", AddressPart::All},
        {"addr", AddressPart::All},           {"addr.user", AddressPart::User},     {"addr.detail", AddressPart::Detail},
        {"name", AddressPart::Name},
    };
    for (const auto& [text, p] : kParts)
      if (text == rest) {
        part.address = p;
        return with(HeaderPartKind::Address);
      }
    return std::nullopt;
  }
  if (head == "rcvd") {
    if (dot == std::string_view::npos) return with(HeaderPartKind::Text);
    using K = ReceivedKind;
    using S = ReceivedSelector;
    static constexpr std::pair<std::string_view, ReceivedPart> kParts[] = {
        {"from", {K::From, S::Any}},     {"from.name", {K::From, S::Name}}, {"from.ip", {K::From, S::Ip}},
        {"ip", {K::Ip, S::Name}},        {"iprev", {K::IpRev, S::Name}},    {"by", {K::By, S::Any}},
        {"by.name", {K::By, S::Name}},   {"by.ip", {K::By, S::Ip}},         {"for", {K::For, S::Name}},
        {"with", {K::With, S::Name}},    {"tls", {K::Tls, S::Name}},        {"cipher", {K::Cipher, S::Name}},
        {"id", {K::Id, S::Name}},        {"ident", {K::Ident, S::Name}},    {"date", {K::Date, S::Name}},
        {"date.raw", {K::DateRaw, S::Name}},
    };
    for (const auto& [text, p] : kParts)
      if (text == rest) {
        part.received = p;
        return with(HeaderPartKind::Received);
      }
    return std::nullopt;
  }
  return std::nullopt;
}

bool CompilerState::is_global_variable(std::string_view name) const {
  return global_variables.contains(platform::text::ascii_lowercase(name));
}

std::optional<std::uint16_t> CompilerState::find_local_variable(std::string_view name) const {
  std::string key = platform::text::ascii_lowercase(name);
  if (auto it = block.local_variables.find(key); it != block.local_variables.end()) return it->second;
  for (auto b = block_stack.rbegin(); b != block_stack.rend(); ++b)
    if (auto it = b->local_variables.find(key); it != b->local_variables.end()) return it->second;
  return std::nullopt;
}

VariableLookup CompilerState::resolve_variable(std::string_view name, bool has_dot) {
  auto plain = [&]() -> VariableLookup {
    if (is_global_variable(name)) return Variable{GlobalVariable{std::string(name)}};
    if (auto local = find_local_variable(name)) return Variable{LocalVariable{*local}};
    return std::nullopt;
  };
  if (!has_dot) return plain();
  std::string lower = lowercase_name(name);
  std::size_t dot = lower.find('.');
  if (dot == std::string::npos) return plain();
  std::string_view ns = std::string_view(lower).substr(0, dot);
  std::string rest = lower.substr(dot + 1);
  auto bad_namespace = [&] { return std::unexpected(ErrorType::with_text(ErrorKind::InvalidNamespace, std::string(name))); };
  if (rest.empty() || ns.empty() || ns.size() > 8) return bad_namespace();
  if (ns == "global" || ns == "t") return Variable{GlobalVariable{std::move(rest)}};
  if (ns == "env") return Variable{EnvironmentVariable{std::move(rest)}};
  if (ns == "envelope") {
    if (auto i = find_name(kEnvelopeReferenceNames, rest)) return Variable{static_cast<EnvelopeField>(*i)};
    return std::unexpected(ErrorType::with_text(ErrorKind::InvalidEnvelope, std::move(rest)));
  }
  if (ns == "body") {
    static constexpr std::pair<std::string_view, MessagePart> kBody[] = {
        {"text", {MessagePartKind::BodyText, 0}}, {"html", {MessagePartKind::BodyHtml, 0}},
        {"to_text", {MessagePartKind::BodyText, 1}}, {"to_html", {MessagePartKind::BodyHtml, 1}}};
    for (const auto& [text, part] : kBody)
      if (text == rest) return Variable{part};
    return std::unexpected(ErrorType::with_text(ErrorKind::InvalidNamespace, std::move(rest)));
  }
  if (ns == "part") {
    if (rest == "text") return Variable{MessagePart{MessagePartKind::PartText, 0}};
    if (rest == "raw") return Variable{MessagePart{MessagePartKind::PartRaw, 0}};
    return std::unexpected(ErrorType::with_text(ErrorKind::InvalidNamespace, std::move(rest)));
  }
  if (ns == "header") {
    auto v = header_variable(rest);
    if (!v) return std::unexpected(v.error());
    return std::move(*v);
  }
  return bad_namespace();
}

std::expected<Variable, ErrorType> CompilerState::parse_assignable_variable(std::string name, bool provisional) {
  std::string lower = unicode_lowercase(name);
  if (std::size_t dot = lower.find('.'); dot != std::string::npos) {
    std::string ns = lower.substr(0, dot);
    std::string rest = lower.substr(dot + 1);
    if (ns == "t" || ns == "global") return GlobalVariable{std::move(rest)};
    if (ns == "envelope") {
      if (auto i = find_name(kEnvelopeAssignmentNames, rest)) return Variable{static_cast<EnvelopeField>(*i)};
    }
    return std::unexpected(ErrorType::with_text(ErrorKind::InvalidNamespace, std::move(ns)));
  }
  if (is_global_variable(lower)) return GlobalVariable{std::move(lower)};
  if (auto local = find_local_variable(lower)) return LocalVariable{*local};
  std::uint16_t index;
  if (provisional && !block_stack.empty()) {
    index = static_cast<std::uint16_t>(65535 - provisional_locals);
    ++provisional_locals;
  } else {
    index = static_cast<std::uint16_t>(next_local & 0xFFFF);
    ++next_local;
  }
  Block& outermost = block_stack.empty() ? block : block_stack.front();
  outermost.local_variables.insert_or_assign(std::move(lower), index);
  return LocalVariable{index};
}

}  // namespace v1::sieve
