#include "generic/registry/types/ip.h"

#include <arpa/inet.h>

#include <bit>
#include <cstring>

#include "generic/registry/types/white_space.h"

namespace generic::registry::types {

namespace {

std::optional<IpAddr> parse_v4(std::string_view text) {
  IpAddr a;
  int part = 0;
  std::size_t i = 0;
  while (true) {
    std::size_t start = i;
    unsigned value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - start < 3) {
      value = value * 10 + static_cast<unsigned>(text[i] - '0');
      ++i;
    }
    const std::size_t len = i - start;
    if (len == 0 || value > 255 || (len > 1 && text[start] == '0')) return std::nullopt;
    a.bytes[static_cast<std::size_t>(part)] = static_cast<std::uint8_t>(value);
    if (++part == 4) break;
    if (i >= text.size() || text[i] != '.') return std::nullopt;
    ++i;
  }
  if (i != text.size()) return std::nullopt;
  return a;
}

std::optional<IpAddr> parse_v6(std::string_view text) {
  if (text.size() > 45) return std::nullopt;
  char buf[64];
  std::memcpy(buf, text.data(), text.size());
  buf[text.size()] = 0;
  IpAddr a;
  a.v6 = true;
  if (inet_pton(AF_INET6, buf, a.bytes.data()) != 1) return std::nullopt;
  return a;
}

std::optional<std::uint32_t> parse_prefix(std::string_view text) {
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
    if (v > 0xFFFFFFFFu) return std::nullopt;
  }
  return static_cast<std::uint32_t>(v);
}

}  // namespace

std::optional<IpAddr> parse_ip_addr(std::string_view text) {
  if (auto a = parse_v4(text)) return a;
  return parse_v6(text);
}

IpAddrOrMask single_address(const IpAddr& addr) {
  IpAddrOrMask net;
  net.addr = addr;
  for (std::size_t i = 0; i < addr.size(); ++i) net.mask[i] = 0xFF;
  return net;
}

std::expected<IpAddrOrMask, std::string> parse_ip_mask(std::string_view text) {
  auto fail = [&] { return std::unexpected("Invalid IP address " + std::string(text)); };
  const auto slash = text.find('/');
  if (slash == std::string_view::npos) {
    auto a = parse_ip_addr(trim_white_space(text));
    if (!a) return fail();
    return single_address(*a);
  }
  auto a = parse_ip_addr(trim_white_space(text.substr(0, slash)));
  auto prefix = parse_prefix(trim_white_space(text.substr(slash + 1)));
  if (!a || !prefix) return fail();
  const std::uint32_t max = a->v6 ? 128 : 32;
  if (*prefix < 8 || *prefix > max) return fail();
  IpAddrOrMask net;
  net.addr = *a;
  for (std::uint32_t bit = 0; bit < *prefix; ++bit) net.mask[bit / 8] |= static_cast<std::uint8_t>(0x80 >> (bit % 8));
  return net;
}

std::string format_ip_addr(const IpAddr& addr) {
  char buf[INET6_ADDRSTRLEN];
  inet_ntop(addr.v6 ? AF_INET6 : AF_INET, addr.bytes.data(), buf, sizeof buf);
  return buf;
}

std::string format_ip_mask(const IpAddrOrMask& net) {
  std::string out = format_ip_addr(net.addr);
  int bits = 0;
  bool full = true;
  for (std::size_t i = 0; i < net.addr.size(); ++i) {
    bits += std::popcount(net.mask[i]);
    full = full && net.mask[i] == 0xFF;
  }
  if (!full) out += "/" + std::to_string(bits);
  return out;
}

std::string ip_mask_index_bytes(const IpAddrOrMask& net) {
  std::string out(reinterpret_cast<const char*>(net.addr.bytes.data()), net.addr.size());
  out.append(reinterpret_cast<const char*>(net.mask.data()), net.addr.size());
  return out;
}

}  // namespace generic::registry::types
