#include "generic/uri/request_target.h"

namespace generic::uri {
namespace {

constexpr std::size_t kMaxLength = 65534;

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Unreserved, sub-delims, ":", "@", "[", "]" and "%".
bool is_authority_char(char c) {
  if (is_alpha(c) || is_digit(c)) return true;
  switch (c) {
    case '-': case '.': case '_': case '~': case '!': case '$': case '&': case '\'': case '(': case ')':
    case '*': case '+': case ',': case ';': case '=': case ':': case '@': case '[': case ']': case '%':
      return true;
    default: return false;
  }
}

// Any visible character but "#" (which starts the fragment); bytes of 0x80
// and above are taken as they are.
bool is_path_char(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b > 0x20 && b != 0x7F && c != '#';
}

// The length of a scheme followed by "://" at the start of `text`; 0 when
// there is none.
std::size_t scheme_length(std::string_view text) {
  if (text.empty() || !is_alpha(text[0])) return 0;
  std::size_t i = 1;
  while (i < text.size() && (is_alpha(text[i]) || is_digit(text[i]) || text[i] == '+' || text[i] == '-' ||
                             text[i] == '.'))
    ++i;
  return text.substr(i).starts_with("://") && i <= 64 ? i : 0;
}

// The end of the authority at the start of `text`, or nothing when it holds
// a character or a shape that an authority does not admit.
std::optional<std::size_t> authority_end(std::string_view text) {
  std::size_t colons = 0, end = 0;
  bool open = false, closed = false, at = false;
  for (; end < text.size(); ++end) {
    const char c = text[end];
    if (c == '/' || c == '?' || c == '#') break;
    if (!is_authority_char(c)) return std::nullopt;
    if (c == '@') {
      at = true;
      colons = 0;
      open = closed = false;
    } else if (c == '[') {
      if (open) return std::nullopt;
      open = true;
    } else if (c == ']') {
      if (!open || closed) return std::nullopt;
      closed = true;
      colons = 0;
    } else if (c == ':' && (!open || closed)) {
      ++colons;
    }
  }
  if (colons > 1 || open != closed) return std::nullopt;
  if (at && text.substr(0, end).ends_with('@')) return std::nullopt;
  return end;
}

std::optional<std::string> path_query_of(std::string_view text) {
  std::size_t end = 0;
  for (; end < text.size() && text[end] != '#'; ++end)
    if (!is_path_char(text[end])) return std::nullopt;
  for (std::size_t i = end; i < text.size(); ++i)
    if (static_cast<unsigned char>(text[i]) <= 0x20 || text[i] == 0x7F) return std::nullopt;
  return std::string(text.substr(0, end));
}

// The host and port of an authority, without user information.
std::string_view host_port(std::string_view authority) {
  const std::size_t at = authority.rfind('@');
  return at == std::string_view::npos ? authority : authority.substr(at + 1);
}

// The position of the port separator in `hp`, or npos.
std::size_t port_colon(std::string_view hp) {
  const std::size_t colon = hp.rfind(':');
  if (colon == std::string_view::npos) return colon;
  const std::size_t bracket = hp.rfind(']');
  return bracket != std::string_view::npos && bracket > colon ? std::string_view::npos : colon;
}

}  // namespace

std::string_view RequestTarget::host() const {
  const std::string_view hp = host_port(authority);
  return hp.substr(0, port_colon(hp));
}

std::optional<std::uint16_t> RequestTarget::port() const {
  const std::string_view hp = host_port(authority);
  const std::size_t colon = port_colon(hp);
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view digits = hp.substr(colon + 1);
  if (digits.empty()) return std::nullopt;
  std::uint32_t value = 0;
  for (char c : digits) {
    if (!is_digit(c)) return std::nullopt;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
    if (value > 65535) return std::nullopt;
  }
  return static_cast<std::uint16_t>(value);
}

std::string_view RequestTarget::path() const {
  if (path_query.empty() && scheme.empty()) return {};
  std::string_view path = std::string_view(path_query).substr(0, path_query.find('?'));
  return path.empty() ? std::string_view("/") : path;
}

std::optional<std::string_view> RequestTarget::query() const {
  const std::size_t q = path_query.find('?');
  if (q == std::string::npos) return std::nullopt;
  return std::string_view(path_query).substr(q + 1);
}

std::optional<RequestTarget> parse_request_target(std::string_view text) {
  if (text.empty() || text.size() > kMaxLength) return std::nullopt;
  RequestTarget target;
  if (text[0] == '/' || text == "*") {
    auto pq = path_query_of(text);
    if (!pq) return std::nullopt;
    target.path_query = std::move(*pq);
    return target;
  }
  if (const std::size_t n = scheme_length(text); n > 0) {
    std::string_view rest = text.substr(n + 3);
    auto end = authority_end(rest);
    if (!end || *end == 0) return std::nullopt;
    auto pq = path_query_of(rest.substr(*end));
    if (!pq) return std::nullopt;
    target.scheme = std::string(text.substr(0, n));
    target.authority = std::string(rest.substr(0, *end));
    target.path_query = std::move(*pq);
    return target;
  }
  auto end = authority_end(text);
  if (!end || *end != text.size()) return std::nullopt;
  target.authority = std::string(text);
  return target;
}

}  // namespace generic::uri
