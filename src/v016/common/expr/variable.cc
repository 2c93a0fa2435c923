#include "v016/common/expr/variable.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/text/decimal.h"
#include "v016/common/expr/vocabulary.h"

namespace v016::common::expr {

namespace {

std::string_view constant_name(NamedConstant c) {
  return c.id < kConstantNames.size() ? kConstantNames[c.id] : std::string_view();
}

void append_float(std::string& out, double d) {
  if (std::isnan(d)) {
    out += "NaN";
  } else if (std::isinf(d)) {
    out += d > 0 ? "inf" : "-inf";
  } else {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, d);
    out.append(buf, r.ptr);
  }
}

std::size_t estimate_len(const Variable& v) {
  if (v.is_text()) return v.text().size();
  if (v.is_constant()) return constant_name(std::get<NamedConstant>(v.value)).size();
  if (const auto* a = v.array()) {
    std::size_t n = 0;
    for (const auto& e : *a) n += estimate_len(e) + 2;
    return n;
  }
  return 2;
}

// Appends the text form of `v`; array elements are preceded by CR LF when
// the text built so far is not empty.
void append_text(std::string& out, const Variable& v) {
  switch (v.value.index()) {
    case 0:
    case 1: out += v.text(); break;
    case 2: out += std::to_string(std::get<std::int64_t>(v.value)); break;
    case 3: append_float(out, std::get<double>(v.value)); break;
    case 4:
      for (const auto& e : *v.array()) {
        if (!out.empty()) out += "\r\n";
        // A nested array adds nothing of its own.
        if (!e.is_array()) append_text(out, e);
      }
      break;
    case 5: out += constant_name(std::get<NamedConstant>(v.value)); break;
  }
}

std::partial_ordering compare_numbers(const std::variant<std::int64_t, double>& a,
                                      const std::variant<std::int64_t, double>& b) {
  if (a.index() == 0 && b.index() == 0) return std::get<0>(a) <=> std::get<0>(b);
  double x = a.index() == 0 ? static_cast<double>(std::get<0>(a)) : std::get<1>(a);
  double y = b.index() == 0 ? static_cast<double>(std::get<0>(b)) : std::get<1>(b);
  return x <=> y;
}

bool equal_numbers(const std::variant<std::int64_t, double>& a, const std::variant<std::int64_t, double>& b) {
  return compare_numbers(a, b) == std::partial_ordering::equivalent;
}

std::optional<std::variant<std::int64_t, double>> as_number(const Variable& v) {
  if (v.is_integer()) return std::get<std::int64_t>(v.value);
  if (v.is_float()) return std::get<double>(v.value);
  return std::nullopt;
}

}  // namespace

std::string Variable::to_text() && {
  if (value.index() == 0) return std::move(std::get<0>(value));
  std::string out;
  if (const auto* a = array()) out.reserve(a->size() * 10);
  append_text(out, *this);
  return out;
}

TextForm Variable::as_text() const {
  if (is_text()) return TextForm(text());
  if (is_constant()) return TextForm(constant_name(std::get<NamedConstant>(value)));
  std::string out;
  if (is_array()) out.reserve(estimate_len(*this) * 10);
  append_text(out, *this);
  return TextForm(std::move(out));
}

std::variant<std::int64_t, double> Variable::to_number() const {
  if (is_integer()) return std::get<std::int64_t>(value);
  if (is_float()) return std::get<double>(value);
  if (is_text()) {
    std::string_view s = text();
    if (s.empty()) return std::int64_t{0};
    if (auto i = platform::text::parse_signed_decimal(s)) return *i;
    if (auto d = platform::text::parse_float_text(s)) return *d;
    return std::int64_t{0};
  }
  if (const auto* a = array()) return std::int64_t{a->empty() ? 1 : 0};
  return std::int64_t{0};
}

std::optional<std::int64_t> Variable::to_integer() const {
  if (is_integer()) return std::get<std::int64_t>(value);
  if (is_float()) {
    double d = std::get<double>(value);
    if (std::isnan(d)) return 0;
    if (d >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
    if (d < -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(d);
  }
  if (is_text()) return platform::text::parse_signed_decimal(text());
  return std::nullopt;
}

std::optional<std::uint64_t> Variable::to_count() const {
  if (is_integer()) return static_cast<std::uint64_t>(std::get<std::int64_t>(value));
  if (is_float()) {
    double d = std::get<double>(value);
    if (std::isnan(d) || d < 0) return 0;
    if (d >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(d);
  }
  if (is_text()) {
    std::string_view s = text();
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty() || s.front() < '0' || s.front() > '9') return std::nullopt;
    std::uint64_t v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc{} || r.ptr != s.data() + s.size()) return std::nullopt;
    return v;
  }
  return std::nullopt;
}

bool Variable::to_bool() const {
  if (is_text()) return !text().empty();
  if (is_integer()) return std::get<std::int64_t>(value) != 0;
  if (is_float()) return std::get<double>(value) != 0.0;
  if (const auto* a = array()) return !a->empty();
  return true;
}

std::partial_ordering Variable::compare(const Variable& l, const Variable& r) {
  auto ln = as_number(l), rn = as_number(r);
  if (l.is_text() && rn) return compare_numbers(l.to_number(), *rn);
  if (ln && r.is_text()) return compare_numbers(*ln, r.to_number());
  if (ln && rn) return compare_numbers(*ln, *rn);
  if (l.is_text() && r.is_text()) {
    int c = l.text().compare(r.text());
    return c < 0 ? std::partial_ordering::less : c > 0 ? std::partial_ordering::greater : std::partial_ordering::equivalent;
  }
  if (l.is_array() && r.is_array()) {
    const auto& a = *l.array();
    const auto& b = *r.array();
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
      auto c = compare(a[i], b[i]);
      if (c != std::partial_ordering::equivalent) return c;
    }
    return a.size() <=> b.size();
  }
  if (l.is_constant() && r.is_constant())
    return std::get<NamedConstant>(l.value).id <=> std::get<NamedConstant>(r.value).id;
  if (l.is_text()) return std::partial_ordering::greater;
  if (l.is_array()) return std::partial_ordering::greater;
  return std::partial_ordering::less;  // a number or a constant against anything else
}

bool Variable::eq(const Variable& l, const Variable& r) {
  if (l.is_text() && r.is_text()) return l.text() == r.text();
  auto ln = as_number(l), rn = as_number(r);
  if (ln && rn) return equal_numbers(*ln, *rn);
  if (l.is_text() && rn) return equal_numbers(l.to_number(), *rn);
  if (ln && r.is_text()) return equal_numbers(*ln, r.to_number());
  if (l.is_array() && r.is_array()) {
    const auto& a = *l.array();
    const auto& b = *r.array();
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!eq(a[i], b[i])) return false;
    return true;
  }
  return false;
}

bool operator==(const Variable& a, const Variable& b) {
  if (a.is_text() || b.is_text()) return a.is_text() && b.is_text() && a.text() == b.text();
  if (a.value.index() != b.value.index()) return false;
  if (a.is_integer()) return std::get<std::int64_t>(a.value) == std::get<std::int64_t>(b.value);
  if (a.is_float()) {
    double x = std::get<double>(a.value), y = std::get<double>(b.value);
    return x == y || (std::isnan(x) && std::isnan(y));
  }
  if (a.is_array()) return *a.array() == *b.array();
  return std::get<NamedConstant>(a.value) == std::get<NamedConstant>(b.value);
}

}  // namespace v016::common::expr
