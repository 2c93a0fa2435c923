#include <string>

#include "generic/registry/types/ip.h"
#include "v016/common/expr/functions.h"

namespace v016::common::expr::functions {

namespace email {

namespace {

bool is_atom_byte(unsigned char b) {
  if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b >= 0x7F) return true;
  switch (b) {
    case '!': case '#': case '$': case '%': case '&': case '\'': case '*': case '+': case '-': case '/':
    case '=': case '?': case '^': case '_': case '{': case '|': case '}': case '~': case '`':
      return true;
    default: return false;
  }
}

bool address_syntax(std::string_view s) {
  bool quoted = false;
  int prev = -1;
  std::size_t part_len = 0, local_len = 0, ats = 0, dots = 0;
  for (unsigned char b : s) {
    if (is_atom_byte(b)) {
      ++part_len;
    } else if (b == ' ' || b == ',' || b == ':' || b == '>') {
      if (!quoted) return false;
      ++part_len;
    } else if (b == '"') {
      quoted = prev == '\\' ? true : !quoted;
    } else if (b == '\\') {
      if (!quoted) return false;
    } else if (b == '.') {
      if (!quoted) {
        if (part_len == 0 || prev == '.' || prev == '@') return false;
        ++part_len;
        if (ats == 1) ++dots;
      }
    } else if (b == '@') {
      if (!quoted) {
        ++ats;
        local_len = part_len;
        part_len = 0;
      }
    } else {
      // Control bytes and ( ) ; < [ ]
      if (!quoted) return false;
    }
    prev = b;
  }
  return ats == 1 && dots > 0 && local_len > 0 && part_len > 0;
}

}  // namespace

Variable is_email(std::vector<Variable> args) { return Variable::boolean(address_syntax(args[0].as_text())); }

Variable email_part(std::vector<Variable> args) {
  std::string part(args[1].as_text().view());
  Variable v = std::move(args[0]);
  auto f = [&](Variable t) -> Variable {
    std::string_view s = t.text();
    std::size_t at = s.rfind('@');
    if (at == std::string_view::npos) return Variable();
    std::string_view piece;
    if (part == "local") piece = text::trim_unicode_white_space(s.substr(0, at));
    else if (part == "domain") piece = text::trim_unicode_white_space(s.substr(at + 1));
    else return Variable();
    return t.is_view() ? Variable::view(piece) : Variable(std::string(piece));
  };
  if (v.is_text()) return f(std::move(v));
  if (auto* a = v.array()) {
    for (auto& e : *a) {
      if (!e.is_text()) e = Variable(std::move(e).to_text());
      e = f(std::move(e));
    }
    return v;
  }
  return f(Variable(std::move(v).to_text()));
}

}  // namespace email

namespace misc {

namespace {

using generic::registry::types::IpAddr;
using generic::registry::types::IpAddrOrMask;

bool ipv4_mapped(const IpAddr& a) {
  if (!a.v6) return false;
  for (int i = 0; i < 10; ++i)
    if (a.bytes[i] != 0) return false;
  return a.bytes[10] == 0xFF && a.bytes[11] == 0xFF;
}

IpAddr to_v4(const IpAddr& a) {
  IpAddr r;
  for (int i = 0; i < 4; ++i) r.bytes[i] = a.bytes[12 + i];
  return r;
}

IpAddr to_mapped(const IpAddr& a) {
  IpAddr r{.v6 = true};
  r.bytes[10] = r.bytes[11] = 0xFF;
  for (int i = 0; i < 4; ++i) r.bytes[12 + i] = a.bytes[i];
  return r;
}

// Whether the network holds `addr`; an IPv4-mapped IPv6 address is compared
// as IPv4 against an IPv4 network, and an IPv4 address as its mapped form
// against an IPv6 network.
bool network_holds(const IpAddrOrMask& net, IpAddr addr) {
  if (net.addr.v6 != addr.v6) {
    if (!net.addr.v6 && ipv4_mapped(addr)) addr = to_v4(addr);
    else if (net.addr.v6 && !addr.v6) addr = to_mapped(addr);
    else return false;
  }
  for (std::size_t i = 0; i < addr.size(); ++i)
    if ((addr.bytes[i] & net.mask[i]) != (net.addr.bytes[i] & net.mask[i])) return false;
  return true;
}

}  // namespace

Variable is_empty(std::vector<Variable> args) {
  const Variable& v = args[0];
  if (v.is_text()) return Variable::boolean(v.text().empty());
  if (const auto* a = v.array()) return Variable::boolean(a->empty());
  return Variable::boolean(false);
}

Variable is_number(std::vector<Variable> args) { return Variable::boolean(args[0].is_integer() || args[0].is_float()); }

Variable bit_and(std::vector<Variable> args) {
  auto a = args[0].to_integer(), b = args[1].to_integer();
  if (!a || !b) return std::int64_t{0};
  return *a & *b;
}

Variable is_ip_addr(std::vector<Variable> args) {
  return Variable::boolean(generic::registry::types::parse_ip_addr(args[0].as_text()).has_value());
}

Variable is_ipv4_addr(std::vector<Variable> args) {
  auto a = generic::registry::types::parse_ip_addr(args[0].as_text());
  return Variable::boolean(a && !a->v6);
}

Variable is_ipv6_addr(std::vector<Variable> args) {
  auto a = generic::registry::types::parse_ip_addr(args[0].as_text());
  return Variable::boolean(a && a->v6);
}

Variable is_ip_in_cidr(std::vector<Variable> args) {
  auto addr = generic::registry::types::parse_ip_addr(args[0].as_text());
  if (!addr) return Variable::boolean(false);
  auto net = generic::registry::types::parse_ip_mask(args[1].as_text());
  if (!net) return Variable::boolean(false);
  return Variable::boolean(network_holds(*net, *addr));
}

Variable ip_reverse_name(std::vector<Variable> args) {
  auto addr = generic::registry::types::parse_ip_addr(args[0].as_text());
  if (!addr) return Variable();
  std::string out;
  if (!addr->v6) {
    for (int i = 3; i >= 0; --i) {
      out += std::to_string(addr->bytes[static_cast<std::size_t>(i)]);
      if (i > 0) out += '.';
    }
    return out;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  for (int i = 15; i >= 0; --i) {
    std::uint8_t b = addr->bytes[static_cast<std::size_t>(i)];
    out += kHex[b & 15];
    out += '.';
    out += kHex[b >> 4];
    if (i > 0) out += '.';
  }
  return out;
}

Variable if_then(std::vector<Variable> args) { return args[0].to_bool() ? std::move(args[1]) : std::move(args[2]); }

}  // namespace misc

}  // namespace v016::common::expr::functions
