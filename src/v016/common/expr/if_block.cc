#include "v016/common/expr/if_block.h"

#include <cstdio>
#include <cstdlib>

#include <fmt/format.h>

#include "v016/common/expr/parser.h"

namespace v016::common::expr {

std::optional<IfBlock> IfBlock::try_parse(config::SettingErrors& errors, std::uint64_t object_id,
                                          std::uint16_t object_kind, const IfBlockSpec& spec,
                                          const registry::schema::Expression& expression) {
  auto record = [&](std::string message) {
    errors.add_property(object_id, object_kind, std::move(message), spec.property);
    return std::nullopt;
  };
  if (expression.match.empty() && expression.else_.empty()) return std::nullopt;
  if (expression.else_.empty()) return record("Missing 'else' block in 'if' expression");
  for (const auto& m : expression.match)
    if (m.value.if_.empty() || m.value.then_.empty()) return record("All 'if' and 'then' blocks must be non-empty");

  IfBlock block;
  block.object_id = object_id;
  block.object_kind = object_kind;
  block.property = spec.property;
  auto otherwise = parser::compile(expression.else_, spec.variables, spec.constants);
  if (!otherwise) return record(fmt::format("Error parsing 'else' expression: {}", otherwise.error()));
  std::size_t number = 0;
  for (const auto& m : expression.match) {
    ++number;
    auto cond = parser::compile(m.value.if_, spec.variables, spec.constants);
    if (!cond) return record(fmt::format("Error parsing 'if' expression in condition #{}: {}", number, cond.error()));
    auto then = parser::compile(m.value.then_, spec.variables, spec.constants);
    if (!then)
      return record(fmt::format("Error parsing 'then' expression in condition #{}: {}", number, then.error()));
    block.conditions.push_back({std::move(*cond), std::move(*then)});
  }
  block.default_ = std::move(*otherwise);
  return block;
}

IfBlock IfBlock::parse_or_default(config::SettingErrors& errors, std::uint64_t object_id, std::uint16_t object_kind,
                                  const IfBlockSpec& spec) {
  IfBlock empty_block;
  empty_block.object_id = object_id;
  empty_block.object_kind = object_kind;
  empty_block.property = spec.property;
  static const registry::schema::Expression kUnset{};
  const registry::schema::Expression& stored = spec.value ? *spec.value : kUnset;
  if (stored.match.empty() && stored.else_.empty()) return empty_block;
  if (auto block = try_parse(errors, object_id, object_kind, spec, stored)) return std::move(*block);
  if (!spec.default_value) return empty_block;
  auto fallback = try_parse(errors, object_id, object_kind, spec, *spec.default_value);
  if (!fallback) {
    // The built-in defaults are part of the program and always compile.
    std::fputs("Valid default expression\n", stderr);
    std::abort();
  }
  return std::move(*fallback);
}

IfBlockSpec Http::allowed_endpoints_default(const registry::schema::Expression& stored) {
  return IfBlockSpec{
      .default_value = registry::schema::Expression{.match = {}, .else_ = "200"},
      .value = &stored,
      // listener, remote_ip, remote_port, local_ip, local_port, protocol,
      // is_tls, url, path, headers, method
      .variables = {40, 66, 68, 42, 43, 55, 35, 88, 51, 30, 45},
      .constants = {},
      .property = kAllowedEndpoints,
  };
}

}  // namespace v016::common::expr
