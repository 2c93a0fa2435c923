// The normalisation of settings written by 0.16 releases older than
// 0.16.27: unknown union variants renamed, plain values converted to their
// object form, and enumeration values (locales among them) rewritten by
// value rules or separator replacement, each change noted as
// "normalize_016x". A value that already fits the 0.16.27 schema is never
// rewritten.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mapping/compiled_schema.h"
#include "mapping/issue.h"
#include "mapping/rule_set.h"
#include "platform/json/json.h"

namespace mapping {

inline constexpr std::string_view kNormaliseNote = "normalize_016x";

struct NormaliseContext {
  const RuleSet* rules = nullptr;
  const CompiledSchema* source = nullptr;
  std::vector<Issue>* issues = nullptr;
  ObjectRef object;
};

void normalize_object(NormaliseContext& context, std::string_view schema, platform::json::Json& value);

// The replacement of an invalid enumeration value, or none.
std::optional<std::string> normalize_enum_value(NormaliseContext& context, std::string_view name,
                                                std::string_view text);

}  // namespace mapping
