// Encoding of the frame, control and variable instructions:
//
//   invalid          := 0x06 name_offset:u32 name_length:u32 line:u32 column:u32
//   foreverypart_push := 0x27
//   foreverypart     := 0x28 exit:target
//   foreverypart_pop := 0x29 count:u32
//   set              := 0x2F modifiers:list variable:value value:value
//   clear            := 0x30 first_local:u32 local_count:u32 match_variables:u64
//   include          := 0x36 global:u8 once:u8 optional:u8 name:value
//   return           := 0x37
//   while            := 0x38 expression:list exit:target
//   let              := 0x3A variable:value expression:list
//
// The modifiers of set are written as extracttext's are
// (Emitter::push_modifiers).
#include "v1/sieve/emitter.h"

#include <cstdlib>

namespace v1::sieve {
namespace {

enum ControlOpcode : std::uint8_t {
  kOpInvalid = 0x06, kOpForEveryPartPush = 0x27, kOpForEveryPart = 0x28, kOpForEveryPartPop = 0x29, kOpSet = 0x2F,
  kOpClear = 0x30, kOpInclude = 0x36, kOpReturn = 0x37, kOpWhile = 0x38, kOpLet = 0x3A,
};

}  // namespace

bool Emitter::emit_control(const Instruction& instruction) {
  if (const auto* inv = std::get_if<Invalid>(&instruction)) {
    PoolText name = intern_text(inv->name);
    put_u8(kOpInvalid);
    put_u32(name.offset);
    put_u32(name.length);
    put_u32(inv->line);
    put_u32(inv->column);
  } else if (std::holds_alternative<ForEveryPartPush>(instruction)) {
    put_u8(kOpForEveryPartPush);
  } else if (const auto* fep = std::get_if<ForEveryPart>(&instruction)) {
    put_jump(kOpForEveryPart, fep->exit);
  } else if (const auto* pop = std::get_if<ForEveryPartPop>(&instruction)) {
    put_u8(kOpForEveryPartPop);
    put_u32(pop->count);
  } else if (const auto* set = std::get_if<Set>(&instruction)) {
    RecordRun modifiers = push_modifiers(set->modifiers);
    ValueRecord variable = value_operand(Value{set->name});
    ValueRecord value = value_operand(set->value);
    put_u8(kOpSet);
    put_run(modifiers);
    put_record(variable);
    put_record(value);
  } else if (const auto* clear = std::get_if<Clear>(&instruction)) {
    put_u8(kOpClear);
    put_u32(clear->first_local);
    put_u32(clear->local_count);
    put_u64(clear->match_variables);
  } else if (const auto* inc = std::get_if<Include>(&instruction)) {
    ValueRecord name = value_operand(inc->name);
    put_u8(kOpInclude);
    put_u8(inc->global ? 1 : 0);
    put_u8(inc->once ? 1 : 0);
    put_u8(inc->optional ? 1 : 0);
    put_record(name);
  } else if (std::holds_alternative<Return>(instruction)) {
    put_u8(kOpReturn);
  } else if (const auto* w = std::get_if<While>(&instruction)) {
    RecordRun expression = push_expression(w->expression);
    fixups_.push_back({static_cast<std::uint32_t>(code_.size() + 9), w->exit});
    put_u8(kOpWhile);
    put_run(expression);
    put_u32(0xFFFFFFFF);
  } else if (const auto* let = std::get_if<Let>(&instruction)) {
    ValueRecord variable = value_operand(Value{let->name});
    RecordRun expression = push_expression(let->expression);
    put_u8(kOpLet);
    put_record(variable);
    put_run(expression);
  } else {
    return false;
  }
  if (!stack_.empty()) std::abort();  // an emitter state the parser cannot produce
  return true;
}

}  // namespace v1::sieve
