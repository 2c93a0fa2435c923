// Values that scripts and their expressions handle at run time: a text, a
// signed integer, a double or an array. A text may be owned by the value or
// borrowed from longer-lived storage. ScriptValue, the argument and result
// type of the script functions, is the same type.
#pragma once

#include <compare>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace v1::sieve {

// A text that either borrows from a value or owns what was built for it.
class ScriptText {
 public:
  static ScriptText borrowed(std::string_view text) { return ScriptText(text); }
  static ScriptText owned(std::string text) { return ScriptText(std::move(text)); }
  std::string_view view() const { return is_borrowed_ ? borrowed_ : std::string_view(owned_); }
  bool is_borrowed() const { return is_borrowed_; }

 private:
  explicit ScriptText(std::string_view t) : borrowed_(t), is_borrowed_(true) {}
  explicit ScriptText(std::string t) : owned_(std::move(t)) {}
  std::string owned_;
  std::string_view borrowed_;
  bool is_borrowed_ = false;
};

class RuntimeValue {
 public:
  enum class Kind : std::uint8_t { Text = 0, Integer = 1, Float = 2, Array = 3 };
  using Array = std::vector<RuntimeValue>;

  RuntimeValue() : v_(std::string()) {}
  static RuntimeValue text(std::string owned) { return RuntimeValue(Storage(std::move(owned))); }
  static RuntimeValue borrowed_text(std::string_view text) { return RuntimeValue(Storage(text)); }
  static RuntimeValue integer(std::int64_t v) { return RuntimeValue(Storage(v)); }
  static RuntimeValue floating(double v) { return RuntimeValue(Storage(v)); }
  static RuntimeValue array(Array items) { return RuntimeValue(Storage(std::move(items))); }

  Kind kind() const;
  bool is_borrowed_text() const { return v_.index() == 1; }
  // REQUIRES: the value is of the kind asked for.
  std::string_view text_value() const;
  std::int64_t integer_value() const { return std::get<std::int64_t>(v_); }
  double float_value() const { return std::get<double>(v_); }
  const Array& array_value() const { return std::get<Array>(v_); }

  // The text form every script function sees: a String borrowed as it is;
  // an Integer in decimal; a Float as its shortest decimal text without an
  // exponent; an Array as its items joined by CR LF, where a separator is
  // written only when the text so far is not empty and a nested array adds
  // nothing of its own.
  ScriptText to_text() const;

 private:
  using Storage = std::variant<std::string, std::string_view, std::int64_t, double, Array>;
  explicit RuntimeValue(Storage s) : v_(std::move(s)) {}
  Storage v_;
};

using ScriptValue = RuntimeValue;

// The elements of an array (borrowed), or one owned element.
class ListView {
 public:
  explicit ListView(std::span<const RuntimeValue> borrowed) : items_(borrowed) {}
  explicit ListView(std::vector<RuntimeValue> owned) : owned_(std::move(owned)), items_(owned_) {}
  ListView(const ListView&) = delete;
  ListView& operator=(const ListView&) = delete;
  std::span<const RuntimeValue> items() const { return items_; }
  bool is_borrowed() const { return owned_.empty() && !items_.empty(); }

 private:
  std::vector<RuntimeValue> owned_;
  std::span<const RuntimeValue> items_;
};

std::int64_t to_integer(const RuntimeValue& value);
RuntimeValue to_number(const RuntimeValue& value);
ListView to_array(const RuntimeValue& value);
bool equals(const RuntimeValue& a, const RuntimeValue& b);
// less, equivalent, greater, or unordered when a NaN is involved.
std::partial_ordering compare(const RuntimeValue& a, const RuntimeValue& b);

}  // namespace v1::sieve
