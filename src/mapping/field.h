// The answer fields of a catalogue prompt: the raw records as the catalogue
// text writes them, their compiled form, the check of a value against a
// field's kind and the evaluation of conditions.
//
//   RawField      name, label, kind (required); default, options, min, max,
//                 schema, when, required (optional)
//   RawChoice     value, label
//   RawCondition  field (required), equals, not_equals
//   RawRequired   a boolean | a RawCondition
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "mapping/error.h"
#include "mapping/prompt_id.h"
#include "mapping/toml_reader.h"
#include "platform/json/json.h"

namespace mapping {

struct RawChoice {
  std::string value;
  std::string label;
};

struct RawCondition {
  std::string field;
  std::optional<std::string> equals;
  std::optional<std::string> not_equals;
};

using RawRequired = std::variant<bool, RawCondition>;

struct RawField {
  std::string name;
  std::string label;
  std::string kind;
  std::optional<platform::json::Json> default_value;  // converted by toml_to_json
  std::optional<std::vector<RawChoice>> options;
  std::optional<RawCondition> when;
  std::optional<RawRequired> required;
  std::optional<double> min;
  std::optional<double> max;
  std::optional<std::string> schema;
};

Read<RawField> read_raw_field(const ::toml::node& value);

// A TOML value as JSON: NaN and infinities become null, a date-time the
// object {"$__toml_private_datetime": "<its TOML text>"}.
platform::json::Json toml_to_json(const ::toml::node& value);

struct ChoiceOption {
  std::string value;
  std::string label;
  bool operator==(const ChoiceOption&) const = default;
};

struct FieldKind {
  enum class Tag : uint8_t { choice, multi_choice, boolean, number, string, secret, list, object, policy_map };
  Tag tag = Tag::string;
  std::vector<ChoiceOption> options;  // choice, multi_choice: non-empty
  std::optional<double> min;          // number
  std::optional<double> max;          // number
  std::string schema;                 // object: the version 1 type name
};

// The answers to one prompt, field name to value.
using FieldAnswers = std::map<std::string, platform::json::Json, std::less<>>;

struct Condition {
  enum class Test : uint8_t { equals, not_equals };
  std::string field;
  Test test = Test::equals;
  std::string value;

  // Equals: the answer is a string equal to the value. NotEquals: there is
  // no answer, or it is no string, or a different string.
  bool holds(const FieldAnswers& answers) const;
};

struct Requirement {
  enum class Tag : uint8_t { conditional, no, yes };
  Tag tag = Tag::no;
  std::optional<Condition> condition;  // conditional

  bool is_required(const FieldAnswers& answers) const;
};

struct Field {
  std::string name;
  std::string label;
  FieldKind kind;
  std::optional<platform::json::Json> default_value;
  std::optional<Condition> when;
  Requirement required;

  // Nothing when `value` suits the kind, else the reason ("expected a
  // string", "x is not one of the options", "20 is out of range", ...).
  std::optional<std::string> validate_value(const platform::json::Json& value) const;
};

// Compiles one field of prompt `prompt`; failures are Catalogue errors
// "{prompt}.{field}: {problem}".
std::expected<Field, Error> compile_field(PromptId prompt, const RawField& raw);

}  // namespace mapping
