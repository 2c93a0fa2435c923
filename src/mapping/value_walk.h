// The value walk: converts a property's value inside by its type in the
// source schema (enumeration values and keys by the rule text, nested
// objects and object lists by their own rules, expressions rewritten), and
// the two ways every step records what it did: a note tagged with a
// transform's (or another) name, and a dropped value.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "mapping/compiled_schema.h"
#include "mapping/prompt_id.h"
#include "mapping/records.h"
#include "platform/json/json.h"

namespace mapping {

enum class Verdict : uint8_t { keep, drop };

// Converts `value` of `type` in place; drop when it has no equivalent.
Verdict walk_value(ConversionState& state, const ValueType& type, platform::json::Json& value);

// Maps the keys of a set or map of enumeration keys by the rules of `name`.
void map_enum_keys(ConversionState& state, std::string_view name, platform::json::Json& object);

// A note tagged `tag` at the current path (joined with `segment` when given).
void note_transform(ConversionState& state, std::string_view tag, std::optional<std::string_view> segment,
                    std::string message);
void note_transform(ConversionState& state, Transform t, std::optional<std::string_view> segment,
                    std::string message);

// A dropped value at the current path (joined with `segment` when given).
void record_dropped(ConversionState& state, std::optional<std::string_view> segment, DropReason reason,
                    std::optional<platform::json::Json> value);

// A copy of `value` of `type` that a report may show: none for null, secrets hidden.
std::optional<platform::json::Json> copy_for_report(const ValueType& type, const platform::json::Json& value);

// The effective answer to `prompt`: its catalogue defaults with `replace`
// laid over them, then the answer on file (for the state's object when
// `instance`); records the question.
FieldAnswers ask(ConversionState& state, PromptId prompt, bool instance, const FieldAnswers& replace = {},
                 PromptContext context = {});

// The catalogue defaults of a question: every field that has one.
FieldAnswers prompt_defaults(const ConvertContext& context, PromptId prompt);

// A string answer field, or `fallback`.
std::string answer_text(const FieldAnswers& answers, std::string_view field, std::string_view fallback);

}  // namespace mapping
