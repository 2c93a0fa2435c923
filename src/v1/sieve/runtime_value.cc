#include "v1/sieve/runtime_value.h"

#include <cmath>
#include <limits>

#include "v1/sieve/number.h"

namespace v1::sieve {

RuntimeValue::Kind RuntimeValue::kind() const {
  switch (v_.index()) {
    case 0:
    case 1: return Kind::Text;
    case 2: return Kind::Integer;
    case 3: return Kind::Float;
    default: return Kind::Array;
  }
}

std::string_view RuntimeValue::text_value() const {
  if (const auto* s = std::get_if<std::string>(&v_)) return *s;
  return std::get<std::string_view>(v_);
}

ScriptText RuntimeValue::to_text() const {
  switch (kind()) {
    case Kind::Text: return ScriptText::borrowed(text_value());
    case Kind::Integer: return ScriptText::owned(integer_text(integer_value()));
    case Kind::Float: return ScriptText::owned(float_text(float_value()));
    case Kind::Array: break;
  }
  const Array& items = array_value();
  std::string out;
  out.reserve(items.size() * 10);
  for (const RuntimeValue& item : items) {
    if (!out.empty()) out += "\r\n";
    if (item.kind() != Kind::Array) out += item.to_text().view();
  }
  return ScriptText::owned(std::move(out));
}

std::int64_t to_integer(const RuntimeValue& value) {
  using Kind = RuntimeValue::Kind;
  switch (value.kind()) {
    case Kind::Integer: return value.integer_value();
    case Kind::Float: {
      double f = value.float_value();
      if (std::isnan(f)) return 0;
      if (f >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
      if (f < -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
      return static_cast<std::int64_t>(f);
    }
    case Kind::Text: return read_integer(value.text_value()).value_or(0);
    case Kind::Array: return 0;
  }
  return 0;
}

RuntimeValue to_number(const RuntimeValue& value) {
  using Kind = RuntimeValue::Kind;
  switch (value.kind()) {
    case Kind::Integer: return RuntimeValue::integer(value.integer_value());
    case Kind::Float: return RuntimeValue::floating(value.float_value());
    case Kind::Text: {
      std::string_view t = value.text_value();
      if (auto i = read_integer(t)) return RuntimeValue::integer(*i);
      if (auto f = read_float(t)) return RuntimeValue::floating(*f);
      return RuntimeValue::integer(0);
    }
    case Kind::Array: return RuntimeValue::integer(value.array_value().empty() ? 1 : 0);
  }
  return RuntimeValue::integer(0);
}

ListView to_array(const RuntimeValue& value) {
  using Kind = RuntimeValue::Kind;
  if (value.kind() == Kind::Array) return ListView(std::span<const RuntimeValue>(value.array_value()));
  if (value.kind() == Kind::Text && value.text_value().empty()) return ListView(std::span<const RuntimeValue>());
  std::vector<RuntimeValue> one;
  one.push_back(value);
  return ListView(std::move(one));
}

namespace {

bool is_number(const RuntimeValue& v) {
  return v.kind() == RuntimeValue::Kind::Integer || v.kind() == RuntimeValue::Kind::Float;
}

double as_double(const RuntimeValue& v) {
  return v.kind() == RuntimeValue::Kind::Integer ? static_cast<double>(v.integer_value()) : v.float_value();
}

// Two numbers: integers by value, otherwise as doubles.
std::partial_ordering compare_numbers(const RuntimeValue& a, const RuntimeValue& b) {
  if (a.kind() == RuntimeValue::Kind::Integer && b.kind() == RuntimeValue::Kind::Integer)
    return a.integer_value() <=> b.integer_value();
  return as_double(a) <=> as_double(b);
}

}  // namespace

bool equals(const RuntimeValue& a, const RuntimeValue& b) {
  using Kind = RuntimeValue::Kind;
  Kind ka = a.kind(), kb = b.kind();
  if (ka == Kind::Text && kb == Kind::Text) return a.text_value() == b.text_value();
  if (is_number(a) && is_number(b)) return compare_numbers(a, b) == 0;
  if (ka == Kind::Text && is_number(b)) return compare_numbers(to_number(a), b) == 0;
  if (is_number(a) && kb == Kind::Text) return compare_numbers(a, to_number(b)) == 0;
  if (ka == Kind::Array && kb == Kind::Array) {
    const auto& x = a.array_value();
    const auto& y = b.array_value();
    if (x.size() != y.size()) return false;
    for (std::size_t i = 0; i < x.size(); ++i)
      if (!equals(x[i], y[i])) return false;
    return true;
  }
  return false;
}

std::partial_ordering compare(const RuntimeValue& a, const RuntimeValue& b) {
  using Kind = RuntimeValue::Kind;
  Kind ka = a.kind(), kb = b.kind();
  if (ka == Kind::Text && kb == Kind::Text) return a.text_value().compare(b.text_value()) <=> 0;
  if (is_number(a) && is_number(b)) return compare_numbers(a, b);
  if (ka == Kind::Text && is_number(b)) return compare_numbers(to_number(a), b);
  if (is_number(a) && kb == Kind::Text) return compare_numbers(a, to_number(b));
  if (ka == Kind::Array && kb == Kind::Array) {
    const auto& x = a.array_value();
    const auto& y = b.array_value();
    for (std::size_t i = 0; i < x.size() && i < y.size(); ++i) {
      auto r = compare(x[i], y[i]);
      if (r != 0) return r;
    }
    return x.size() <=> y.size();
  }
  if (ka == Kind::Array) return std::partial_ordering::greater;
  return std::partial_ordering::less;
}

}  // namespace v1::sieve
