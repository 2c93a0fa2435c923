// Emitting the delivery, editing and vacation-test instructions. Each writes
// its opcode, then encodes and writes its operands one by one in operand
// order, which is also the order in which value records, texts and header
// names are numbered:
//
//   0x02 FileInto     copy:u8 create:u8 folder:value flags:list mailbox_id:value special_use:value
//   0x03 Redirect     copy:u8 list:u8 address:value notify:u8 notify_items:list ret:u8
//                     by_time:u8 by_mode:u8 by_trace:u8 relative:u64 absolute:value
//   0x11 Convert      from:value to:value params:list is_not:u8
//   0x23 TestVacation addresses:list period:u8 count:u64 handle:value reason:value
//   0x2A Replace      subject:value from:value replacement:value mime:u8
//   0x2B Enclose      subject:value headers:list body:value
//   0x2C ExtractText  modifiers:list first_present:u8 first:u32 variable:value
//   0x2D AddHeader    last:u8 field_name:value value:value
//   0x2E DeleteHeader index_present:u8 index:i32 comparator:u8 match:u8 match_parameter:u64
//                     field_name:value patterns:list mime_anychild:u8
//   0x31 Notify       from:value importance:value options:list message:value fcc method:value
//   0x33 Vacation     subject:value from:value mime:u8 fcc reason:value
//   0x34 Error        message:value
//   0x35 EditFlags    action:u8 variable:value flags:list
//
// A value not given is the absent record; an optional list of redirect not
// given is (0, 0). Without a by-time, redirect writes by_mode 2 and by_trace 0.
#include <cstdlib>

#include "v1/sieve/emitter.h"
#include "v1/sieve/operand.h"

namespace v1::sieve {
namespace {

enum ActionOpcode : std::uint8_t {
  kOpFileInto = 0x02, kOpRedirect = 0x03, kOpConvert = 0x11, kOpTestVacation = 0x23, kOpReplace = 0x2A,
  kOpEnclose = 0x2B, kOpExtractText = 0x2C, kOpAddHeader = 0x2D, kOpDeleteHeader = 0x2E, kOpNotify = 0x31,
  kOpVacation = 0x33, kOpError = 0x34, kOpEditFlags = 0x35,
};

constexpr std::uint8_t kModifierRecordTag = 30;
constexpr std::uint8_t kDsnItemRecordTag = 33;
constexpr std::uint8_t kNoVariableRecordTag = 34;

std::uint8_t action_flag_byte(bool b) { return b ? 1 : 0; }

}  // namespace

RecordRun Emitter::push_modifiers(const std::vector<Modifier>& modifiers) {
  std::size_t depth = stack_.size();
  for (const Modifier& m : modifiers) {
    stack_.push_back({kModifierRecordTag, static_cast<std::uint8_t>(m.kind), 0, 0, 0});
    if (m.kind != ModifierKind::Replace) continue;
    for (std::size_t i = 0; i < 2; ++i) {
      ValueRecord r = i < m.replace.size() ? value_operand(m.replace[i]) : ValueRecord{};
      stack_.push_back(r);
    }
  }
  return flush_operands(depth);
}

void Emitter::put_fcc(const std::optional<Fcc>& fcc) {
  FccRecord r;
  if (fcc) {
    r.present = true;
    r.create = fcc->create;
    r.mailbox = value_operand(fcc->mailbox);
    if (fcc->mailbox_id) r.first = value_operand(*fcc->mailbox_id);
    r.flags = list_operand(fcc->flags);
    if (fcc->special_use) r.second = value_operand(*fcc->special_use);
  }
  write_fcc_record(r, code_);
}

void Emitter::emit_vacation_test(const TestVacation& t) {
  put_u8(kOpTestVacation);
  put_run(list_operand(t.addresses));
  put_u8(static_cast<std::uint8_t>(t.period.kind));
  put_u64(t.period.kind == VacationPeriodKind::Default ? 0 : t.period.count);
  put_record(t.handle ? value_operand(*t.handle) : ValueRecord{});
  put_record(value_operand(t.reason));
}

bool Emitter::emit_action(const Instruction& instruction) {
  auto optional_value = [this](const std::optional<Value>& v) { return v ? value_operand(*v) : ValueRecord{}; };
  if (const auto* f = std::get_if<FileInto>(&instruction)) {
    put_u8(kOpFileInto);
    put_u8(action_flag_byte(f->copy));
    put_u8(action_flag_byte(f->create));
    put_record(value_operand(f->folder));
    put_run(list_operand(f->flags));
    put_record(optional_value(f->mailbox_id));
    put_record(optional_value(f->special_use));
  } else if (const auto* r = std::get_if<Redirect>(&instruction)) {
    put_u8(kOpRedirect);
    put_u8(action_flag_byte(r->copy));
    put_u8(action_flag_byte(r->list));
    put_record(value_operand(r->address));
    put_u8(static_cast<std::uint8_t>(r->notify.kind));
    RecordRun items;
    if (r->notify.kind == DsnNotifyKind::Items) {
      items = {record_count(), static_cast<std::uint32_t>(r->notify.items.size())};
      for (DsnNotifyItem item : r->notify.items) append_record({kDsnItemRecordTag, static_cast<std::uint8_t>(item), 0, 0, 0});
    }
    put_run(items);
    put_u8(static_cast<std::uint8_t>(r->ret));
    const DeliverBy& by = r->deliver_by;
    bool timed = by.kind != DeliverByKind::None;
    put_u8(static_cast<std::uint8_t>(by.kind));
    put_u8(timed ? static_cast<std::uint8_t>(by.mode) : static_cast<std::uint8_t>(DeliverByMode::Default));
    put_u8(action_flag_byte(timed && by.trace));
    put_u64(by.kind == DeliverByKind::Relative ? by.seconds : 0);
    put_record(by.kind == DeliverByKind::Absolute ? value_operand(by.date_time) : ValueRecord{});
  } else if (const auto* c = std::get_if<Convert>(&instruction)) {
    put_u8(kOpConvert);
    put_record(value_operand(c->from_media_type));
    put_record(value_operand(c->to_media_type));
    put_run(list_operand(c->transcoding_params));
    put_u8(action_flag_byte(c->is_not));
  } else if (const auto* rp = std::get_if<Replace>(&instruction)) {
    put_u8(kOpReplace);
    put_record(optional_value(rp->subject));
    put_record(optional_value(rp->from));
    put_record(value_operand(rp->replacement));
    put_u8(action_flag_byte(rp->mime));
  } else if (const auto* en = std::get_if<Enclose>(&instruction)) {
    put_u8(kOpEnclose);
    put_record(optional_value(en->subject));
    put_run(list_operand(en->headers));
    put_record(value_operand(en->body));
  } else if (const auto* x = std::get_if<ExtractText>(&instruction)) {
    put_u8(kOpExtractText);
    put_run(push_modifiers(x->modifiers));
    put_u8(action_flag_byte(x->first.has_value()));
    put_u32(x->first.value_or(0));
    put_record(value_operand(Value{x->variable}));
  } else if (const auto* a = std::get_if<AddHeader>(&instruction)) {
    put_u8(kOpAddHeader);
    put_u8(action_flag_byte(a->last));
    put_record(value_operand(a->field_name));
    put_record(value_operand(a->value));
  } else if (const auto* d = std::get_if<DeleteHeader>(&instruction)) {
    put_u8(kOpDeleteHeader);
    put_u8(action_flag_byte(d->index.has_value()));
    put_u32(static_cast<std::uint32_t>(d->index.value_or(0)));
    put_u8(comparator_operand(d->comparator));
    put_u8(static_cast<std::uint8_t>(d->match_type.kind));
    put_u64(match_operand(d->match_type));
    put_record(value_operand(d->field_name));
    put_run(list_operand(d->value_patterns));
    put_u8(action_flag_byte(d->mime_anychild));
  } else if (const auto* n = std::get_if<Notify>(&instruction)) {
    put_u8(kOpNotify);
    put_record(optional_value(n->from));
    put_record(optional_value(n->importance));
    put_run(list_operand(n->options));
    put_record(optional_value(n->message));
    put_fcc(n->fcc);
    put_record(value_operand(n->method));
  } else if (const auto* v = std::get_if<Vacation>(&instruction)) {
    put_u8(kOpVacation);
    put_record(optional_value(v->subject));
    put_record(optional_value(v->from));
    put_u8(action_flag_byte(v->mime));
    put_fcc(v->fcc);
    put_record(value_operand(v->reason));
  } else if (const auto* e = std::get_if<Error>(&instruction)) {
    put_u8(kOpError);
    put_record(value_operand(e->message));
  } else if (const auto* ef = std::get_if<EditFlags>(&instruction)) {
    put_u8(kOpEditFlags);
    put_u8(static_cast<std::uint8_t>(ef->action));
    put_record(ef->variable ? value_operand(Value{*ef->variable}) : ValueRecord{kNoVariableRecordTag, 0, 0, 0, 0});
    put_run(list_operand(ef->flags));
  } else if (const auto* t = std::get_if<TestInstruction>(&instruction);
             t && t->test && std::holds_alternative<TestVacation>(*t->test)) {
    emit_vacation_test(std::get<TestVacation>(*t->test));
  } else {
    return false;
  }
  if (!stack_.empty()) std::abort();  // operands are placed before the next instruction
  return true;
}

}  // namespace v1::sieve
