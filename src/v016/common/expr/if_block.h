// If-blocks: an expression-valued setting of one settings object, compiled,
// with a built-in default that replaces a stored value that does not compile.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "v016/common/config/setting_errors.h"
#include "v016/common/expr/expression.h"
#include "v016/registry/schema/shared.h"

namespace v016::common::expr {

// What a settings reader hands over for one property.
struct IfBlockSpec {
  std::optional<registry::schema::Expression> default_value;  // the built-in default
  const registry::schema::Expression* value = nullptr;        // the stored value
  std::vector<std::uint16_t> variables;                       // admitted variables; empty: all
  std::vector<std::uint16_t> constants;                       // admitted named constants; empty: all
  std::uint16_t property = 0;
};

struct IfCondition {
  Expression if_;
  Expression then_;
  friend bool operator==(const IfCondition&, const IfCondition&) = default;
};

struct IfBlock {
  std::uint64_t object_id = 0;
  std::uint16_t object_kind = 0;
  std::vector<IfCondition> conditions;
  Expression default_;
  std::uint16_t property = 0;

  bool empty() const { return conditions.empty() && default_.empty(); }

  // The stored value compiled, else the built-in default, else the empty
  // if-block. Problems go to `errors`; never fails.
  static IfBlock parse_or_default(config::SettingErrors& errors, std::uint64_t object_id,
                                  std::uint16_t object_kind, const IfBlockSpec& spec);

  // Compiles `expression` with the admitted sets and property of `spec`;
  // nothing when it is unset or a text fails (recorded in `errors`).
  static std::optional<IfBlock> try_parse(config::SettingErrors& errors, std::uint64_t object_id,
                                          std::uint16_t object_kind, const IfBlockSpec& spec,
                                          const registry::schema::Expression& expression);

  friend bool operator==(const IfBlock&, const IfBlock&) = default;
};

// The setting record of the HTTP settings' `allowedEndpoints` expression
// (an HTTP status per request): default "200", the request variables only.
struct Http {
  static constexpr std::uint16_t kObjectKind = 43;
  static constexpr std::uint16_t kAllowedEndpoints = 398;
  static IfBlockSpec allowed_endpoints_default(const registry::schema::Expression& stored);
};

}  // namespace v016::common::expr
