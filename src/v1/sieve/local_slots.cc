// Final numbering of the ":local" slots. While a script is read, a variable
// declared with ":local" inside a block takes a placeholder slot counted
// down from 65535; at the end these follow the ordinary slots, in the order
// they were handed out.
#include "v1/sieve/action_parsing.h"
#include "v1/sieve/command_frame.h"

namespace v1::sieve {
namespace {

std::uint16_t final_local_slot(std::uint16_t slot, std::uint16_t base) {
  return slot > base ? static_cast<std::uint16_t>(base + (0xFFFF - slot)) : slot;
}

void renumber_variable_local(Variable& variable, std::uint16_t base) {
  if (auto* local = std::get_if<LocalVariable>(&variable)) local->index = final_local_slot(local->index, base);
}

void renumber_value_local(Value& value, std::uint16_t base) {
  if (auto* variable = std::get_if<Variable>(&value.v)) renumber_variable_local(*variable, base);
  else if (auto* list = std::get_if<ValueList>(&value.v)) renumber_locals(*list, base);
}

void renumber_expression_locals(std::vector<ExpressionItem>& items, std::uint16_t base) {
  for (ExpressionItem& item : items) {
    if (auto* local = std::get_if<ExprLocal>(&item)) local->index = final_local_slot(local->index, base);
    else if (auto* variable = std::get_if<ExprVariable>(&item)) renumber_variable_local(variable->variable, base);
  }
}

}  // namespace

// Every instruction kind that holds values, variables, expressions or a
// test has its case here.
void renumber_instruction_locals(Instruction& instruction, std::uint16_t base) {
  // The delivery and editing actions renumber their own records.
  if (renumber_action_locals(instruction, base)) return;
  if (auto* set = std::get_if<Set>(&instruction)) {
    renumber_variable_local(set->name, base);
    renumber_value_local(set->value, base);
    for (Modifier& m : set->modifiers) renumber_locals(m.replace, base);
  } else if (auto* let = std::get_if<Let>(&instruction)) {
    renumber_variable_local(let->name, base);
    renumber_expression_locals(let->expression, base);
  } else if (auto* eval = std::get_if<Eval>(&instruction)) {
    renumber_expression_locals(eval->expression, base);
  } else if (auto* loop = std::get_if<While>(&instruction)) {
    renumber_expression_locals(loop->expression, base);
  } else if (auto* include = std::get_if<Include>(&instruction)) {
    renumber_value_local(include->name, base);
  } else if (auto* keep = std::get_if<Keep>(&instruction)) {
    renumber_locals(keep->flags, base);
  } else if (auto* reject = std::get_if<Reject>(&instruction)) {
    renumber_value_local(reject->reason, base);
  } else if (auto* test = std::get_if<TestInstruction>(&instruction); test && test->test) {
    renumber_locals(*test->test, base);
  }
}

}  // namespace v1::sieve
