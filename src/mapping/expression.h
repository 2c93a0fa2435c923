// Expression settings: an if/then/else block of expression texts, stored as
//
//   stored form        { "match": { "0": {"if": t, "then": t}, ... }, "else": t }
//   list form          { "match": [ {"if": t, "then": t}, ... ], "else": t }
//   default-only form  { "default": t }
//
// (the last two only in the compiled schema defaults of version 0.16), and
// their rewriting by the rule text: renamed variables, renamed functions with
// appended arguments, and the one function guarded by a question.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "mapping/compiled_schema.h"
#include "mapping/records.h"
#include "mapping/rule_set.h"
#include "mapping/value_walk.h"
#include "platform/json/json.h"

namespace mapping {

// The texts of an expression, borrowed from the value read.
struct ExpressionParts {
  std::vector<std::pair<std::string_view, std::string_view>> entries;  // (if, then)
  std::string_view else_text;
};

std::optional<ExpressionParts> read_expression(const platform::json::Json& value);

// Same entries and else text, byte for byte.
bool expressions_equal(const ExpressionParts& a, const ExpressionParts& b);

// A compiled-schema default in the stored form (expressions) or a copy.
platform::json::Json normalize_default_value(const ValueType& type, const platform::json::Json& value);

// The texts of "match" entries (key order; "if" then "then") and "else".
std::vector<std::string> expression_texts(const platform::json::Json& value);

// The position of the ")" closing the "(" at `open`, outside string literals.
std::optional<std::size_t> find_closing_paren(std::string_view text, std::size_t open);

// Rewrites `text` in place; appends "{before} -> {after}" when it changed.
void rewrite_expression_text(std::string& text, const NameMap<EnumValueRule>* variables,
                             const NameMap<ExpressionFunction>& functions, bool apply_guarded,
                             std::vector<std::string>& messages);

// Rewrites the texts of an expression value in place.
void rewrite_expression(ConversionState& state, platform::json::Json& value);

// The step of transform expression_removed_vars: leaves out an expression
// that uses one of the rule's variables, else walks and writes it.
Verdict expression_removed_vars(ConversionState& state, const std::string& name, const ValueType& type,
                                platform::json::Json value, platform::json::Json& output);

}  // namespace mapping
