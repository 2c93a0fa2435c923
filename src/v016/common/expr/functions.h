// The built-in functions of the version 0.16 expression language and the
// table that binds each to its name, number and argument count.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "v016/common/expr/variable.h"

namespace v016::common::expr {

// Every function takes exactly its argument count of values and returns one.
using Function = Variable (*)(std::vector<Variable> args);

struct FunctionEntry {
  std::string_view name;
  Function function;
  std::uint32_t args;
};

// A function's number is its position.
extern const std::array<FunctionEntry, 45> FUNCTIONS;

namespace functions::array {
Variable count(std::vector<Variable> args);
Variable sort(std::vector<Variable> args);
Variable dedup(std::vector<Variable> args);
Variable winnow(std::vector<Variable> args);
Variable is_intersect(std::vector<Variable> args);
}  // namespace functions::array

namespace functions::text {
// Appends `piece` to `array` as a new owned text.
void push_text(Variable::Array& array, std::string_view piece);

Variable trim(std::vector<Variable> args);
Variable trim_start(std::vector<Variable> args);
Variable trim_end(std::vector<Variable> args);
Variable len(std::vector<Variable> args);
Variable to_lowercase(std::vector<Variable> args);
Variable to_uppercase(std::vector<Variable> args);
Variable is_uppercase(std::vector<Variable> args);
Variable is_lowercase(std::vector<Variable> args);
Variable has_digits(std::vector<Variable> args);
Variable count_spaces(std::vector<Variable> args);
Variable count_uppercase(std::vector<Variable> args);
Variable count_lowercase(std::vector<Variable> args);
Variable count_chars(std::vector<Variable> args);
Variable contains(std::vector<Variable> args);
Variable contains_ignore_case(std::vector<Variable> args);
Variable eq_ignore_case(std::vector<Variable> args);
Variable starts_with(std::vector<Variable> args);
Variable ends_with(std::vector<Variable> args);
Variable lines(std::vector<Variable> args);
Variable substring(std::vector<Variable> args);
Variable strip_prefix(std::vector<Variable> args);
Variable strip_suffix(std::vector<Variable> args);
Variable split(std::vector<Variable> args);
Variable rsplit(std::vector<Variable> args);
Variable split_once(std::vector<Variable> args);
Variable rsplit_once(std::vector<Variable> args);
Variable split_n(std::vector<Variable> args);
Variable split_words(std::vector<Variable> args);
Variable hash(std::vector<Variable> args);

// Unicode helpers the functions share (also those of the scripts).
char32_t next_char(std::string_view s, std::size_t& i);
char32_t prev_char(std::string_view s, std::size_t& i);
std::size_t char_count(std::string_view s);
// The full Unicode lower- or uppercase mapping.
std::string case_map(std::string_view s, bool upper);
bool is_upper(char32_t c);
bool is_lower(char32_t c);
bool is_alphabetic(char32_t c);
bool is_white_space(char32_t c);
bool is_alphanumeric(char32_t c);
std::string_view trim_unicode_white_space(std::string_view text);
}  // namespace functions::text

namespace functions::email {
Variable is_email(std::vector<Variable> args);
Variable email_part(std::vector<Variable> args);
}  // namespace functions::email

namespace functions::misc {
Variable is_empty(std::vector<Variable> args);
Variable is_number(std::vector<Variable> args);
Variable bit_and(std::vector<Variable> args);
Variable is_ip_addr(std::vector<Variable> args);
Variable is_ipv4_addr(std::vector<Variable> args);
Variable is_ipv6_addr(std::vector<Variable> args);
Variable is_ip_in_cidr(std::vector<Variable> args);
Variable ip_reverse_name(std::vector<Variable> args);
Variable if_then(std::vector<Variable> args);
}  // namespace functions::misc

}  // namespace v016::common::expr
