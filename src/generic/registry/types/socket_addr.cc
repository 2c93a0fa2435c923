#include "generic/registry/types/socket_addr.h"

#include <charconv>
#include <cstdint>

#include "generic/registry/types/ip.h"

namespace generic::registry::types {

namespace {

// A decimal number of 1 to `digits` digits, at most `max`.
template <class T>
std::optional<T> decimal(std::string_view text, std::size_t digits, T max) {
  if (text.empty() || text.size() > digits) return std::nullopt;
  std::uint64_t n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc{} || end != text.data() + text.size() || n > max) return std::nullopt;
  return static_cast<T>(n);
}

}  // namespace

std::optional<SocketAddr> parse_socket_addr(std::string_view text) {
  const auto colon = text.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  auto port = decimal<std::uint16_t>(text.substr(colon + 1), 5, 0xFFFF);
  if (!port) return std::nullopt;
  std::string_view host = text.substr(0, colon);
  SocketAddr out;
  out.port = *port;
  if (!host.empty() && host.front() == '[') {
    if (host.size() < 2 || host.back() != ']') return std::nullopt;
    host = host.substr(1, host.size() - 2);
    if (const auto percent = host.find('%'); percent != std::string_view::npos) {
      auto scope = decimal<std::uint32_t>(host.substr(percent + 1), 10, 0xFFFFFFFFu);
      if (!scope) return std::nullopt;
      out.scope_id = *scope;
      host = host.substr(0, percent);
    }
    auto addr = parse_ip_addr(host);
    if (!addr || !addr->v6) return std::nullopt;
    out.addr = *addr;
    return out;
  }
  auto addr = parse_ip_addr(host);
  if (!addr || addr->v6) return std::nullopt;
  out.addr = *addr;
  return out;
}

std::string format_socket_addr(const SocketAddr& a) {
  const std::string host = format_ip_addr(a.addr);
  const std::string port = std::to_string(a.port);
  if (!a.addr.v6) return host + ":" + port;
  if (a.scope_id == 0) return "[" + host + "]:" + port;
  return "[" + host + "%" + std::to_string(a.scope_id) + "]:" + port;
}

}  // namespace generic::registry::types
