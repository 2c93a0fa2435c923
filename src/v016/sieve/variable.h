// The run-time value of a version 0.16 Sieve variable: a shared text, a
// whole number, a floating-point number or a shared list.
#pragma once

#include <compare>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "generic/registry/types/values.h"

namespace v016::sieve {

// The form of a Received-header host a header variable selects.
enum class ReceivedHostname : std::uint8_t { kName = 0, kIp = 1, kAny = 2 };

// A text lent by a value, or built for the purpose.
class TextRef {
 public:
  explicit TextRef(std::shared_ptr<const std::string> shared) : shared_(std::move(shared)) {}
  explicit TextRef(std::string owned) : owned_(std::move(owned)) {}
  std::string_view view() const { return shared_ ? std::string_view(*shared_) : std::string_view(owned_); }
  operator std::string_view() const { return view(); }

 private:
  std::shared_ptr<const std::string> shared_;
  std::string owned_;
};

class Variable {
 public:
  using String = std::shared_ptr<const std::string>;
  using List = std::vector<Variable>;
  using Array = std::shared_ptr<const List>;

  Variable() : value_(std::make_shared<const std::string>()) {}
  Variable(std::int64_t i) : value_(i) {}
  Variable(int i) : value_(static_cast<std::int64_t>(i)) {}
  Variable(double d) : value_(d) {}
  Variable(const char* s) : value_(std::make_shared<const std::string>(s)) {}
  Variable(String s) : value_(std::move(s)) {}
  Variable(Array a) : value_(std::move(a)) {}
  Variable(List l) : value_(std::make_shared<const List>(std::move(l))) {}

  // Swaps the held values in place (sorting swaps values).
  friend void swap(Variable& a, Variable& b) noexcept { a.value_.swap(b.value_); }

  static Variable from_str(std::string_view s) { return Variable(std::make_shared<const std::string>(s)); }
  static Variable from_string(std::string s) { return Variable(std::make_shared<const std::string>(std::move(s))); }
  static Variable boolean(bool b) { return Variable(std::int64_t{b ? 1 : 0}); }
  // A Received-header host as the selector asks for it.
  static std::optional<Variable> from_host(ReceivedHostname selector,
                                           const std::variant<std::string, generic::registry::types::IpAddr>& host);

  bool is_string() const { return value_.index() == 0; }
  bool is_integer() const { return value_.index() == 1; }
  bool is_float() const { return value_.index() == 2; }
  bool is_array() const { return value_.index() == 3; }
  // REQUIRES: the matching kind.
  const String& string() const { return std::get<0>(value_); }
  std::int64_t integer() const { return std::get<1>(value_); }
  double float_value() const { return std::get<2>(value_); }
  const Array& array() const { return std::get<3>(value_); }

  TextRef to_string() const;
  // Integer or Float.
  Variable to_number() const;
  std::int64_t to_integer() const;
  Array to_array() const;

  static bool equals(const Variable& a, const Variable& b);
  static std::partial_ordering compare(const Variable& a, const Variable& b);

 private:
  std::variant<String, std::int64_t, double, Array> value_;
};

}  // namespace v016::sieve
