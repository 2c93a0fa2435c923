#include "v016/sieve/variable.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "generic/registry/types/ip.h"
#include "platform/text/decimal.h"

namespace v016::sieve {

namespace {

void append_float(std::string& out, double d) {
  if (std::isnan(d)) {
    out += "NaN";
  } else if (std::isinf(d)) {
    out += d > 0 ? "inf" : "-inf";
  } else {
    // Shortest round-trip digits in plain notation (1e20 has 21 digits).
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed);
    out.append(buf, r.ptr);
  }
}

void append_text(std::string& out, const Variable& v) {
  if (v.is_string()) out += *v.string();
  else if (v.is_integer()) out += std::to_string(v.integer());
  else if (v.is_float()) append_float(out, v.float_value());
}

double as_double(const Variable& v) { return v.is_integer() ? static_cast<double>(v.integer()) : v.float_value(); }

std::partial_ordering compare_numbers(const Variable& a, const Variable& b) {
  if (a.is_integer() && b.is_integer()) return a.integer() <=> b.integer();
  return as_double(a) <=> as_double(b);
}

}  // namespace

TextRef Variable::to_string() const {
  if (is_string()) return TextRef(string());
  std::string out;
  if (is_array()) {
    out.reserve(array()->size() * 10);
    for (const auto& e : *array()) {
      if (!out.empty()) out += "\r\n";
      append_text(out, e);  // a nested array contributes nothing
    }
  } else {
    append_text(out, *this);
  }
  return TextRef(std::move(out));
}

Variable Variable::to_number() const {
  if (is_integer() || is_float()) return *this;
  if (is_string()) {
    std::string_view s = *string();
    if (s.empty()) return std::int64_t{0};
    if (auto i = platform::text::parse_signed_decimal(s)) return *i;
    if (auto d = platform::text::parse_float_text(s)) return *d;
  }
  return std::int64_t{0};
}

std::int64_t Variable::to_integer() const {
  if (is_integer()) return integer();
  if (is_float()) {
    double d = float_value();
    if (std::isnan(d)) return 0;
    if (d >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
    if (d < -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(d);
  }
  if (is_string()) return platform::text::parse_signed_decimal(*string()).value_or(0);
  return 0;
}

Variable::Array Variable::to_array() const {
  if (is_array()) return array();
  if (is_string() && string()->empty()) return std::make_shared<const List>();
  return std::make_shared<const List>(List{*this});
}

bool Variable::equals(const Variable& a, const Variable& b) {
  if (a.is_string() && b.is_string()) return a.string() == b.string() || *a.string() == *b.string();
  if (a.is_array() || b.is_array()) {
    if (!a.is_array() || !b.is_array()) return false;
    if (a.array() == b.array()) return true;
    const auto& x = *a.array();
    const auto& y = *b.array();
    if (x.size() != y.size()) return false;
    for (std::size_t i = 0; i < x.size(); ++i)
      if (!equals(x[i], y[i])) return false;
    return true;
  }
  return compare_numbers(a.to_number(), b.to_number()) == std::partial_ordering::equivalent;
}

std::partial_ordering Variable::compare(const Variable& a, const Variable& b) {
  if (a.is_string() && b.is_string()) {
    int c = a.string()->compare(*b.string());
    return c < 0 ? std::partial_ordering::less : c > 0 ? std::partial_ordering::greater : std::partial_ordering::equivalent;
  }
  if (a.is_array() && b.is_array()) {
    const auto& x = *a.array();
    const auto& y = *b.array();
    for (std::size_t i = 0; i < x.size() && i < y.size(); ++i)
      if (auto c = compare(x[i], y[i]); c != std::partial_ordering::equivalent) return c;
    return x.size() <=> y.size();
  }
  // Texts and numbers come before arrays.
  if (a.is_array()) return std::partial_ordering::greater;
  if (b.is_array()) return std::partial_ordering::less;
  return compare_numbers(a.to_number(), b.to_number());
}

std::optional<Variable> Variable::from_host(ReceivedHostname selector,
                                            const std::variant<std::string, generic::registry::types::IpAddr>& host) {
  if (const auto* name = std::get_if<std::string>(&host)) {
    if (selector == ReceivedHostname::kIp) return std::nullopt;
    return from_str(*name);
  }
  if (selector == ReceivedHostname::kName) return std::nullopt;
  return from_string(generic::registry::types::format_ip_addr(std::get<generic::registry::types::IpAddr>(host)));
}

}  // namespace v016::sieve
