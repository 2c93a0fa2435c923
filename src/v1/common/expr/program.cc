#include "v1/common/expr/program.h"

#include <algorithm>
#include <bit>
#include <optional>

#include "v1/common/expr/token.h"
#include "v1/common/expr/vocabulary.h"

namespace v1::common::expr {
namespace {

using IK = ExpressionItem::Kind;

bool is_constant(OpKind k) { return k >= OpKind::Integer && k <= OpKind::Text; }

std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

// Values taken and pushed by one instruction.
std::pair<std::uint64_t, std::uint64_t> stack_effect(const Instruction& i) {
  switch (i.kind) {
    case OpKind::Unary: case OpKind::RegexMatch: return {1, 1};
    case OpKind::Binary: case OpKind::Index: return {2, 1};
    case OpKind::ShortCircuitJump: return {0, 0};
    case OpKind::CallBuiltin: case OpKind::CallService: return {i.op32 & 0xFFFF, 1};
    case OpKind::BuildArray: return {i.op32, 1};
    case OpKind::IndexByConstant: case OpKind::CompareWithConstant: case OpKind::TextTest:
    case OpKind::ContainsIgnoreCase:
      return {i.op16 == kFromStack ? 1 : 0, 1};
    case OpKind::ConditionJump: case OpKind::Return: return {1, 0};
    default: return {0, 1};  // loads, constants, membership tests
  }
}

}  // namespace

std::uint32_t Program::intern(const std::string& text) {
  if (strings.size() < 16) {
    for (std::size_t i = 0; i < strings.size(); ++i)
      if (strings[i] == text) return std::uint32_t(i);
  } else if (auto it = string_index_.find(text); it != string_index_.end()) {
    return it->second;
  }
  strings.push_back(text);
  if (strings.size() == 16) {
    for (std::size_t i = 0; i < strings.size(); ++i) string_index_.emplace(strings[i], std::uint32_t(i));
  } else if (strings.size() > 16) {
    string_index_.emplace(text, std::uint32_t(strings.size() - 1));
  }
  return std::uint32_t(strings.size() - 1);
}

void Program::emit_expression(const Expression& expression) {
  const std::vector<ExpressionItem>& items = expression.items;
  const std::size_t n = items.size();
  const std::size_t base = instructions.size();
  sources_.clear();
  pending_texts_.clear();
  jump_targets_.assign(n + 1, false);
  for (std::size_t p = 0; p < n; ++p)
    if (items[p].kind == IK::Jump) jump_targets_[std::min<std::size_t>(p + items[p].number + 1, n)] = true;

  auto local_count = [&] { return instructions.size() - base; };
  auto append = [&](Instruction ins, std::size_t p) {
    instructions.push_back(ins);
    sources_.push_back(p);
  };
  // Whether the local instruction `i` may be removed while emitting item `p`.
  auto removable = [&](std::size_t i, std::size_t p) {
    for (std::size_t q = sources_[i]; q <= p && q <= n; ++q)
      if (jump_targets_[q]) return false;
    return true;
  };
  auto last_is = [&](OpKind kind, std::size_t back, std::size_t p) {
    if (local_count() <= back) return false;
    std::size_t i = local_count() - 1 - back;
    return instructions[base + i].kind == kind && removable(i, p);
  };
  auto remove_last = [&] {
    instructions.pop_back();
    sources_.pop_back();
  };
  auto constant_value = [&](const Instruction& ins) {
    ProgramValue v;
    switch (ins.kind) {
      case OpKind::Integer: v.kind = ProgramValue::Kind::Integer; v.integer = std::int64_t(ins.op64); break;
      case OpKind::Float: v.kind = ProgramValue::Kind::Float; v.real = std::bit_cast<double>(ins.op64); break;
      case OpKind::NamedConstant: v.kind = ProgramValue::Kind::NamedConstant; v.constant = ins.op16; break;
      case OpKind::Text: v.kind = ProgramValue::Kind::Text; v.text = pending_texts_[ins.op32]; break;
      default: v = values[ins.op32]; break;  // a pooled value
    }
    return v;
  };
  // After a constant was taken: the variable loaded before it, or the stack.
  auto take_variable = [&](std::size_t p) -> std::uint16_t {
    if (!last_is(OpKind::LoadVariable, 0, p)) return kFromStack;
    std::uint16_t id = instructions.back().op16;
    remove_last();
    return id;
  };
  auto push_value = [&](ProgramValue v) {
    values.push_back(std::move(v));
    return std::uint32_t(values.size() - 1);
  };

  for (std::size_t p = 0; p < n; ++p) {
    const ExpressionItem& item = items[p];
    switch (item.kind) {
      case IK::Variable: append({.kind = OpKind::LoadVariable, .op16 = item.id}, p); break;
      case IK::NamedVariable: append({.kind = OpKind::LoadNamedVariable, .op32 = intern(item.name)}, p); break;
      case IK::Setting: append({.kind = OpKind::LoadSetting, .op16 = item.id}, p); break;
      case IK::NumberedVariable: append({.kind = OpKind::LoadNumberedVariable, .op32 = item.number}, p); break;
      case IK::Constant:
        if (auto* i = std::get_if<std::int64_t>(&item.value)) {
          append({.kind = OpKind::Integer, .op64 = std::uint64_t(*i)}, p);
        } else if (auto* d = std::get_if<double>(&item.value)) {
          append({.kind = OpKind::Float, .op64 = std::bit_cast<std::uint64_t>(*d)}, p);
        } else if (auto* c = std::get_if<NamedConstant>(&item.value)) {
          append({.kind = OpKind::NamedConstant, .op16 = c->id}, p);
        } else {
          pending_texts_.push_back(std::get<std::string>(item.value));
          append({.kind = OpKind::Text, .op32 = std::uint32_t(pending_texts_.size() - 1)}, p);
        }
        break;
      case IK::UnaryOperator: append({.kind = OpKind::Unary, .small = item.op}, p); break;
      case IK::BinaryOperator: {
        bool comparison = item.op >= std::uint8_t(BinaryOp::Equal) && item.op <= std::uint8_t(BinaryOp::GreaterOrEqual);
        if (comparison && local_count() > 0 && is_constant(instructions.back().kind) &&
            removable(local_count() - 1, p)) {
          std::uint32_t value = push_value(constant_value(instructions.back()));
          remove_last();
          std::uint16_t operand = take_variable(p);
          append({.kind = OpKind::CompareWithConstant, .small = item.op, .op16 = operand, .op32 = value}, p);
        } else {
          append({.kind = OpKind::Binary, .small = item.op}, p);
        }
        break;
      }
      case IK::Regex:
        patterns.push_back(item.pattern);
        append({.kind = OpKind::RegexMatch, .op32 = std::uint32_t(patterns.size() - 1)}, p);
        break;
      case IK::Jump:
        append({.kind = OpKind::ShortCircuitJump, .small = item.op, .op32 = std::uint32_t(p + item.number + 1)}, p);
        break;
      case IK::FunctionCall: {
        const std::uint32_t id = item.number;
        const bool text_test = item.args == 2 && (id == fn::kContains || id == fn::kContainsIgnoreCase ||
                                                  id == fn::kStartsWith || id == fn::kEndsWith);
        if (text_test && last_is(OpKind::Text, 0, p)) {
          std::string needle = pending_texts_[instructions.back().op32];
          remove_last();
          std::uint16_t operand = take_variable(p);
          if (id == fn::kContainsIgnoreCase) {
            case_insensitive_searchers.push_back({ascii_lower(needle), needle});
            append({.kind = OpKind::ContainsIgnoreCase, .op16 = operand,
                    .op32 = std::uint32_t(case_insensitive_searchers.size() - 1)}, p);
          } else {
            searchers.push_back({needle});
            std::uint8_t test = id == fn::kContains ? 0 : id == fn::kStartsWith ? 1 : 2;
            append({.kind = OpKind::TextTest, .small = test, .op16 = operand,
                    .op32 = std::uint32_t(searchers.size() - 1)}, p);
          }
          break;
        }
        if (id == fn::kContains && item.args == 2 && last_is(OpKind::LoadVariable, 0, p) &&
            last_is(OpKind::PooledValue, 1, p)) {
          const Instruction& pooled = instructions[instructions.size() - 2];
          const ProgramValue& list = values[pooled.op32];
          if (list.kind == ProgramValue::Kind::Array) {
            auto all_text = std::all_of(list.items.begin(), list.items.end(),
                                        [](const ProgramValue& v) { return v.kind == ProgramValue::Kind::Text; });
            auto no_array = std::none_of(list.items.begin(), list.items.end(),
                                         [](const ProgramValue& v) { return v.kind == ProgramValue::Kind::Array; });
            if (all_text || no_array) {
              std::uint16_t variable = instructions.back().op16;
              std::uint32_t list_index = pooled.op32;
              remove_last();
              remove_last();
              if (all_text) {
                TextSet set;
                for (const ProgramValue& v : list.items) {
                  set.texts.push_back(v.text);
                  set.index.insert(v.text);
                }
                text_sets.push_back(std::move(set));
                append({.kind = OpKind::InTextSet, .op16 = variable, .op32 = std::uint32_t(text_sets.size() - 1)}, p);
              } else {
                append({.kind = OpKind::InConstantList, .op16 = variable, .op32 = list_index}, p);
              }
              break;
            }
          }
        }
        std::uint32_t count = std::min<std::uint32_t>(item.args, 65535);
        if (id < fn::kFirstService)
          append({.kind = OpKind::CallBuiltin, .op16 = std::uint16_t(id), .op32 = count}, p);
        else
          append({.kind = OpKind::CallService, .op16 = std::uint16_t(id - fn::kFirstService), .op32 = count}, p);
        break;
      }
      case IK::Index: {
        if (last_is(OpKind::Integer, 0, p)) {
          auto index = std::int64_t(instructions.back().op64);
          if (index >= 0 && index <= 4294967295) {
            remove_last();
            std::uint16_t operand = take_variable(p);
            append({.kind = OpKind::IndexByConstant, .op16 = operand, .op32 = std::uint32_t(index)}, p);
            break;
          }
        }
        append({.kind = OpKind::Index}, p);
        break;
      }
      case IK::Array: {
        const std::size_t count = item.number;
        bool fold = count <= local_count();
        for (std::size_t k = 0; fold && k < count; ++k) {
          std::size_t i = local_count() - 1 - k;
          OpKind kind = instructions[base + i].kind;
          fold = (is_constant(kind) || kind == OpKind::PooledValue) && removable(i, p);
        }
        if (!fold) {
          append({.kind = OpKind::BuildArray, .op32 = item.number}, p);
          break;
        }
        ProgramValue array;
        array.kind = ProgramValue::Kind::Array;
        for (std::size_t k = instructions.size() - count; k < instructions.size(); ++k)
          array.items.push_back(constant_value(instructions[k]));
        for (std::size_t k = 0; k < count; ++k) remove_last();
        bool numeric = std::all_of(array.items.begin(), array.items.end(), [](const ProgramValue& v) {
          return v.kind == ProgramValue::Kind::Integer || v.kind == ProgramValue::Kind::Float ||
                 v.kind == ProgramValue::Kind::NamedConstant;
        });
        if (numeric) {
          for (const ProgramValue& v : array.items) {
            if (v.kind == ProgramValue::Kind::Integer) array.compact.push_back({1, 0, std::uint64_t(v.integer)});
            else if (v.kind == ProgramValue::Kind::Float) array.compact.push_back({2, 0, std::bit_cast<std::uint64_t>(v.real)});
            else array.compact.push_back({4, v.constant, 0});
          }
        }
        append({.kind = OpKind::PooledValue, .op32 = push_value(std::move(array))}, p);
        break;
      }
    }
  }

  // Texts that stayed constants go into the string pool.
  for (std::size_t i = base; i < instructions.size(); ++i)
    if (instructions[i].kind == OpKind::Text) instructions[i].op32 = intern(pending_texts_[instructions[i].op32]);

  // Short-circuit jumps: from item positions to instruction indexes.
  jump_map_.assign(n + 1, std::uint32_t(instructions.size()));
  for (std::size_t i = 0; i < local_count(); ++i) jump_map_[sources_[i]] = std::uint32_t(base + i);
  for (std::size_t i = base; i < instructions.size(); ++i)
    if (instructions[i].kind == OpKind::ShortCircuitJump)
      instructions[i].op32 = jump_map_[std::min<std::size_t>(instructions[i].op32, n)];
}

void Program::finish() {
  const std::size_t n = instructions.size();
  std::vector<std::optional<std::uint64_t>> depth(n + 1);
  depth[0] = 0;
  auto raise = [&](std::size_t at, std::uint64_t d) {
    if (at > n) return;
    if (!depth[at] || *depth[at] < d) depth[at] = d;
  };
  max_stack_depth = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (!depth[i]) continue;
    const Instruction& ins = instructions[i];
    std::uint64_t m = *depth[i];
    auto [taken, pushed] = stack_effect(ins);
    std::uint64_t after = m < taken ? pushed : m - taken + pushed;
    max_stack_depth = std::max({max_stack_depth, m, after});
    switch (ins.kind) {
      case OpKind::Return: break;
      case OpKind::ConditionJump:
        if (ins.op32 <= n && !depth[ins.op32]) depth[ins.op32] = 0;
        raise(i + 1, 0);
        break;
      case OpKind::ShortCircuitJump:
        raise(ins.op32, m);
        raise(i + 1, m);
        break;
      default: raise(i + 1, after); break;
    }
  }
  uses_numbered_variables = std::any_of(instructions.begin(), instructions.end(), [](const Instruction& i) {
    return i.kind == OpKind::LoadNumberedVariable;
  });
  instructions.shrink_to_fit();
  strings.shrink_to_fit();
  searchers.shrink_to_fit();
  case_insensitive_searchers.shrink_to_fit();
  text_sets.shrink_to_fit();
  values.shrink_to_fit();
  patterns.shrink_to_fit();
  string_index_.clear();
  sources_ = {};
  jump_map_ = {};
  jump_targets_ = {};
  pending_texts_ = {};
}

}  // namespace v1::common::expr
