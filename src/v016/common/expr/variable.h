// The value type of the version 0.16 expression language, shared by its
// built-in functions: text, integer, float, array or named constant, with
// the conversions, truth value, ordering and equality they use.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "v016/common/expr/expression.h"

namespace v016::common::expr {

// A text form: a view of the value's own text (or constant name), or a text
// built for the purpose.
class TextForm {
 public:
  explicit TextForm(std::string_view view) : view_(view), borrowed_(true) {}
  explicit TextForm(std::string owned) : owned_(std::move(owned)) {}
  std::string_view view() const { return borrowed_ ? view_ : std::string_view(owned_); }
  operator std::string_view() const { return view(); }

 private:
  std::string owned_;
  std::string_view view_;
  bool borrowed_ = false;
};

struct Variable {
  using Array = std::vector<Variable>;
  // A text is owned (std::string) or a view of text owned elsewhere.
  std::variant<std::string, std::string_view, std::int64_t, double, Array, NamedConstant> value{std::string()};

  Variable() = default;
  Variable(std::string s) : value(std::move(s)) {}
  Variable(const char* s) : value(std::string(s)) {}
  Variable(std::int64_t i) : value(i) {}
  Variable(int i) : value(static_cast<std::int64_t>(i)) {}
  Variable(double d) : value(d) {}
  Variable(Array a) : value(std::move(a)) {}
  Variable(NamedConstant c) : value(c) {}
  static Variable view(std::string_view s) {
    Variable v;
    v.value = s;
    return v;
  }
  static Variable boolean(bool b) { return Variable(std::int64_t{b ? 1 : 0}); }

  bool is_text() const { return value.index() <= 1; }
  bool is_view() const { return value.index() == 1; }
  bool is_array() const { return std::holds_alternative<Array>(value); }
  bool is_integer() const { return std::holds_alternative<std::int64_t>(value); }
  bool is_float() const { return std::holds_alternative<double>(value); }
  bool is_constant() const { return std::holds_alternative<NamedConstant>(value); }
  // REQUIRES: is_text().
  std::string_view text() const {
    return value.index() == 0 ? std::string_view(std::get<0>(value)) : std::get<1>(value);
  }
  const Array* array() const { return std::get_if<Array>(&value); }
  Array* array() { return std::get_if<Array>(&value); }

  std::string to_text() &&;
  TextForm as_text() const;
  std::variant<std::int64_t, double> to_number() const;
  std::optional<std::int64_t> to_integer() const;
  std::optional<std::uint64_t> to_count() const;
  bool to_bool() const;

  static std::partial_ordering compare(const Variable& l, const Variable& r);
  static bool eq(const Variable& l, const Variable& r);

  friend bool operator==(const Variable& a, const Variable& b);
};

// Structural equality for tests: same kind (a view equals an owned text with
// the same bytes) and same payload.
bool operator==(const Variable& a, const Variable& b);

}  // namespace v016::common::expr
