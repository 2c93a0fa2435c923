#include "v1/common/expr/if_block.h"

#include <cstdio>
#include <cstdlib>
#include <fmt/format.h>

#include "v1/common/expr/parser/parser.h"
#include "v1/registry/validation_error.h"
#include "v1/store/registry/bootstrap.h"

namespace v1::common::expr {
namespace {

// Records one error against the object and the property.
void record(v1::store::registry::Bootstrap& context, std::uint64_t object_id, v1::registry::ObjectType kind,
            std::uint16_t property, std::string message) {
  context.push_issue(v1::store::registry::InvalidIssue{
      object_id, kind, {v1::registry::ValidationError::invalid(v1::registry::Property(property), std::move(message))}});
}

bool is_empty(const v1::registry::schema::Expression& value) { return value.match.empty() && value.else_.empty(); }

}  // namespace

AllowedNames allowed_names(const IfBlockSpec& spec) {
  AllowedNames names;
  for (std::uint16_t v : spec.variables)
    if (v < names.variables.size()) names.variables.set(v);
  for (std::uint16_t c : spec.constants) names.constants.set(c % 64);
  return names;
}

IfBlock IfBlock::empty(std::uint64_t object_id, v1::registry::ObjectType object_kind, std::uint16_t property) {
  IfBlock block;
  block.object_id = object_id;
  block.object_kind = object_kind;
  block.property = property;
  return block;
}

IfBlock IfBlock::compile(std::uint64_t object_id, v1::registry::ObjectType object_kind, std::uint16_t property,
                         std::vector<std::pair<Expression, Expression>> conditions, Expression default_expression) {
  IfBlock block = empty(object_id, object_kind, property);
  Program& program = block.program;
  std::size_t items = default_expression.items.size();
  for (const auto& [if_expr, then_expr] : conditions) items += if_expr.items.size() + then_expr.items.size();
  program.instructions.reserve(2 * conditions.size() + 1 + items);
  for (const auto& [if_expr, then_expr] : conditions) {
    program.emit_expression(if_expr);
    std::size_t jump = program.instructions.size();
    program.instructions.push_back({.kind = OpKind::ConditionJump});
    program.emit_expression(then_expr);
    program.instructions.push_back({.kind = OpKind::Return});
    program.instructions[jump].op32 = std::uint32_t(program.instructions.size());
  }
  program.emit_expression(default_expression);
  program.instructions.push_back({.kind = OpKind::Return});
  program.finish();
  block.conditions = std::move(conditions);
  block.default_expression = std::move(default_expression);
  return block;
}

std::optional<IfBlock> Expression::parse(v1::store::registry::Bootstrap& context, std::uint64_t object_id,
                                         v1::registry::ObjectType object_kind, const IfBlockSpec& spec,
                                         const v1::registry::schema::Expression& value) {
  auto fail = [&](std::string message) -> std::optional<IfBlock> {
    record(context, object_id, object_kind, spec.property, std::move(message));
    return std::nullopt;
  };
  if (is_empty(value)) return std::nullopt;
  if (value.else_.empty()) return fail("Missing 'else' block in 'if' expression");
  for (const auto& entry : value.match)
    if (entry.value.if_.empty() || entry.value.then_.empty())
      return fail("All 'if' and 'then' blocks must be non-empty");

  const AllowedNames names = allowed_names(spec);
  parser::ExpressionParser parser;
  auto parse_text = [&](const std::string& text) {
    tokenizer::Tokenizer tokens(text, names);
    return parser.parse(tokens);
  };
  auto default_expression = parse_text(value.else_);
  if (!default_expression) return fail(fmt::format("Error parsing 'else' expression: {}", default_expression.error()));
  std::vector<std::pair<Expression, Expression>> conditions;
  conditions.reserve(value.match.size());
  std::size_t number = 0;
  for (const auto& entry : value.match) {
    ++number;
    auto if_expr = parse_text(entry.value.if_);
    if (!if_expr)
      return fail(fmt::format("Error parsing 'if' expression in condition #{}: {}", number, if_expr.error()));
    auto then_expr = parse_text(entry.value.then_);
    if (!then_expr)
      return fail(fmt::format("Error parsing 'then' expression in condition #{}: {}", number, then_expr.error()));
    conditions.emplace_back(std::move(*if_expr), std::move(*then_expr));
  }
  return IfBlock::compile(object_id, object_kind, spec.property, std::move(conditions),
                          std::move(*default_expression));
}

IfBlock IfBlock::from_default_text(v1::store::registry::Bootstrap& context, std::uint64_t object_id,
                                   v1::registry::ObjectType object_kind, const IfBlockSpec& spec) {
  if (spec.value && !is_empty(*spec.value)) {
    if (auto block = Expression::parse(context, object_id, object_kind, spec, *spec.value)) return std::move(*block);
    if (spec.default_value && !is_empty(*spec.default_value)) {
      auto block = Expression::parse(context, object_id, object_kind, spec, *spec.default_value);
      if (!block) {
        std::fputs("Valid default expression\n", stderr);
        std::abort();
      }
      return std::move(*block);
    }
  }
  return empty(object_id, object_kind, spec.property);
}

}  // namespace v1::common::expr
