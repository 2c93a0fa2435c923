#include "v1/sieve/emitter.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

#include "platform/codec/fixed.h"
#include "v1/sieve/operand.h"

namespace v1::sieve {
namespace {

// Opcodes of the instructions and tests built so far.
enum Opcode : std::uint8_t {
  kRequire = 0x00, kKeep = 0x01, kDiscard = 0x04, kStop = 0x05, kTestTrue = 0x07, kTestFalse = 0x08,
  kTestHeader = 0x0C, kTestString = 0x15, kJmp = 0x24, kJz = 0x25, kJnz = 0x26, kReject = 0x32, kEval = 0x39,
};

// Record tags.
enum Tag : std::uint8_t {
  kAbsent = 0, kString = 1, kInteger = 2, kFloat = 3, kLocal = 4, kMatch = 5, kGlobal = 6, kEnvironment = 7,
  kEnvelope = 8, kPart = 9, kHeaderVariable = 10, kHeaderVariableNames = 11, kRegex = 12, kWildcard = 13,
  kHeaderName = 14, kTemplate = 15, kRun = 16, kBinary = 20, kUnary = 21, kSkip = 22, kCall = 23,
  kArrayAccess = 24, kArrayBuild = 25, kCapability = 31,
};

// Content parameter of a header variable's first record.
std::uint16_t content_parameter(const HeaderPart& part) {
  switch (part.kind) {
    case HeaderPartKind::Address: return static_cast<std::uint16_t>(part.address);
    case HeaderPartKind::ContentType: return static_cast<std::uint16_t>(part.content_type);
    case HeaderPartKind::Received:
      return received_part_operand(static_cast<std::uint8_t>(part.received.kind),
                                   static_cast<std::uint8_t>(part.received.selector));
    default: return 0;
  }
}

void check(bool ok) {
  if (!ok) std::abort();  // an emitter state the parser cannot produce
}

}  // namespace

Emitter::Emitter(const std::vector<std::string>& parser_strings)
    : parser_strings_(parser_strings), pool_cache_(parser_strings.size()) {
  code_.reserve(512);
  values_.reserve(512);
  strings_.reserve(512);
  header_names_.reserve(8);
  text_index_.reserve(56);
  header_index_.reserve(14);
  fixups_.reserve(16);
  stack_.reserve(64);
}

void Emitter::put_u32(std::uint32_t v) { platform::codec::put_fixed_le(code_, v); }
void Emitter::put_u64(std::uint64_t v) { platform::codec::put_fixed_le(code_, v); }

void Emitter::put_record(const ValueRecord& r) { write_value_record(r, code_); }

void Emitter::append_record(const ValueRecord& r) { write_value_record(r, values_); }

PoolText Emitter::intern_text(std::string_view text) {
  auto [it, is_new] = text_index_.try_emplace(std::string(text));
  if (is_new) {
    it->second = {static_cast<std::uint32_t>(strings_.size()), static_cast<std::uint32_t>(text.size())};
    strings_.insert(strings_.end(), text.begin(), text.end());
  }
  return it->second;
}

std::uint16_t Emitter::intern_header_name(const HeaderName& name) {
  HeaderEntry entry;
  std::string key;
  if (name.known && *name.known < kKnownHeaderCount) {
    entry.known = *name.known;
    key = "#" + std::to_string(*name.known);
  } else {
    entry.by_text = true;
    entry.known = 252;
    entry.text = intern_text(name.text());
    key = "@" + std::to_string(entry.text.offset) + ":" + std::to_string(entry.text.length);
  }
  auto [it, is_new] = header_index_.try_emplace(key, static_cast<std::uint16_t>(header_names_.size()));
  if (is_new) header_names_.push_back(entry);
  return it->second;
}

RecordRun Emitter::flush_operands(std::size_t depth) {
  check(depth <= stack_.size());
  RecordRun run{record_count(), static_cast<std::uint32_t>(stack_.size() - depth)};
  for (std::size_t i = depth; i < stack_.size(); ++i) append_record(stack_[i]);
  stack_.resize(depth);
  return run;
}

void Emitter::push_variable(const Variable& variable) {
  ValueRecord r;
  if (auto* l = std::get_if<LocalVariable>(&variable)) {
    r.tag = kLocal;
    r.half = l->index;
  } else if (auto* m = std::get_if<MatchVariable>(&variable)) {
    r.tag = kMatch;
    r.aux = m->number;
  } else if (auto* g = std::get_if<GlobalVariable>(&variable)) {
    PoolText t = intern_text(g->name);
    r = {kGlobal, 0, 0, t.offset, t.length};
  } else if (auto* e = std::get_if<EnvironmentVariable>(&variable)) {
    PoolText t = intern_text(e->name);
    r = {kEnvironment, 0, 0, t.offset, t.length};
  } else if (auto* f = std::get_if<EnvelopeField>(&variable)) {
    r.tag = kEnvelope;
    r.aux = static_cast<std::uint8_t>(*f);
  } else if (auto* p = std::get_if<MessagePart>(&variable)) {
    r.tag = kPart;
    r.aux = static_cast<std::uint8_t>(p->kind);
    bool has_parameter = p->kind != MessagePartKind::PartText && p->kind != MessagePartKind::PartRaw;
    r.half = has_parameter ? p->convert : 0;
  } else {
    const auto& h = std::get<HeaderVariable>(variable);
    std::uint32_t first = record_count();
    for (const HeaderName& name : h.names) append_record({kHeaderName, 0, intern_header_name(name), 0, 0});
    ValueRecord names{kHeaderVariableNames, 0, static_cast<std::uint16_t>(h.names.size()), 0, 0};
    if (h.part.kind == HeaderPartKind::ContentType && h.part.content_type == ContentTypeKind::Attribute) {
      PoolText t = intern_text(h.part.attribute);
      names.word = t.offset;
      names.long_value = t.length;
    }
    std::uint64_t indexes = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(h.header_index)) << 32) |
                            static_cast<std::uint32_t>(h.part_index);
    stack_.push_back({kHeaderVariable, static_cast<std::uint8_t>(h.part.kind), content_parameter(h.part), first, indexes});
    stack_.push_back(names);
    return;
  }
  stack_.push_back(r);
}

void Emitter::push_pattern(const WildcardPattern& p) {
  PoolText source = intern_text(p.source);
  auto entry = static_cast<std::uint16_t>(pattern_offsets_.size());
  pattern_offsets_.push_back(static_cast<std::uint32_t>(pattern_bytes_.size()));
  pattern_bytes_.push_back(p.case_insensitive ? 1 : 0);
  pattern_bytes_.push_back(p.ascii_only ? 1 : 0);
  PoolText literal;
  if (p.shortcut) {
    pattern_bytes_.push_back(static_cast<std::uint8_t>(static_cast<std::uint8_t>(*p.shortcut) + 1));
    literal = intern_text(p.shortcut_text);
  } else {
    pattern_bytes_.push_back(0);
  }
  platform::codec::put_fixed_le(pattern_bytes_, literal.offset);
  platform::codec::put_fixed_le(pattern_bytes_, literal.length);
  std::size_t count_at = pattern_bytes_.size();
  platform::codec::put_fixed_le<std::uint32_t>(pattern_bytes_, 0);
  std::uint32_t items = 0;
  for (const PatternToken& t : p.tokens) {
    std::uint32_t item = t.value;
    if (t.kind == PatternTokenKind::StarRun) item = 0x80000000u + (t.value & 0x3FFFFFFFu);
    else if (t.kind == PatternTokenKind::AnyChar) item = 0x40000000u;
    platform::codec::put_fixed_le(pattern_bytes_, item);
    ++items;
  }
  check(count_at + 4 <= pattern_bytes_.size());
  for (int i = 0; i < 4; ++i) pattern_bytes_[count_at + i] = static_cast<std::uint8_t>(items >> (8 * i));
  stack_.push_back({kWildcard, 0, entry, source.offset, source.length});
}

void Emitter::push_value(const Value& value) {
  if (const auto* t = std::get_if<TextRef>(&value.v)) {
    PoolText text;
    if (t->index < pool_cache_.size()) {
      auto& cached = pool_cache_[t->index];
      if (!cached.first) cached = {true, intern_text(parser_strings_[t->index])};
      text = cached.second;
    } else {
      text = intern_text("");
    }
    stack_.push_back({kString, 0, 0, text.offset, text.length});
  } else if (const auto* n = std::get_if<Number>(&value.v)) {
    if (n->is_float())
      stack_.push_back({kFloat, 0, 0, 0, std::bit_cast<std::uint64_t>(std::get<double>(n->value))});
    else
      stack_.push_back({kInteger, 0, 0, 0, static_cast<std::uint64_t>(std::get<std::int64_t>(n->value))});
  } else if (const auto* var = std::get_if<Variable>(&value.v)) {
    push_variable(*var);
  } else if (const auto* re = std::get_if<RegexText>(&value.v)) {
    PoolText text = intern_text(re->text);
    stack_.push_back({kRegex, 0, static_cast<std::uint16_t>(regex_count_++), text.offset, text.length});
  } else if (const auto* p = std::get_if<WildcardPattern>(&value.v)) {
    push_pattern(*p);
  } else if (const auto* h = std::get_if<HeaderName>(&value.v)) {
    stack_.push_back({kHeaderName, 0, intern_header_name(*h), 0, 0});
  } else if (const auto* list = std::get_if<ValueList>(&value.v)) {
    std::size_t depth = stack_.size();
    for (const Value& part : *list) push_value(part);
    RecordRun run = flush_operands(depth);
    stack_.push_back({kTemplate, 0, 0, run.first, run.count});
  } else if (const auto* ct = std::get_if<ConstantText>(&value.v)) {
    PoolText text = intern_text(ct->text);
    stack_.push_back({kString, 0, 0, text.offset, text.length});
  } else if (const auto* cn = std::get_if<ConstantNumber>(&value.v)) {
    push_value(Value{cn->number});
  }
}

ValueRecord Emitter::value_operand(const Value& value) {
  std::size_t depth = stack_.size();
  push_value(value);
  std::size_t pushed = stack_.size() - depth;
  if (pushed == 0) return {};
  if (pushed == 1) {
    ValueRecord r = stack_.back();
    stack_.pop_back();
    return r;
  }
  RecordRun run = flush_operands(depth);
  return {kRun, 0, 0, run.first, static_cast<std::uint64_t>(run.count - 1)};
}

RecordRun Emitter::list_operand(const std::vector<Value>& values) {
  std::size_t depth = stack_.size();
  for (const Value& v : values) push_value(v);
  return flush_operands(depth);
}

RecordRun Emitter::push_capabilities(const std::vector<Capability>& capabilities) {
  RecordRun run{record_count(), static_cast<std::uint32_t>(capabilities.size())};
  for (const Capability& c : capabilities) {
    ValueRecord r{kCapability, static_cast<std::uint8_t>(c.kind), 0, 0, 0};
    if (c.kind == CapabilityKind::Comparator) {
      if (c.comparator.kind == ComparatorKind::Other) {
        PoolText t = intern_text(c.comparator.text);
        r.half = static_cast<std::uint16_t>(ComparatorKind::Octet);
        r.word = t.offset;
        r.long_value = t.length;
      } else {
        r.half = static_cast<std::uint16_t>(c.comparator.kind);
      }
    } else if (c.kind == CapabilityKind::Other) {
      PoolText t = intern_text(c.text);
      r.word = t.offset;
      r.long_value = t.length;
    }
    append_record(r);
  }
  return run;
}

RecordRun Emitter::push_expression(const std::vector<ExpressionItem>& items) {
  // Records per item: two for a header variable, else one.
  std::vector<std::uint32_t> sizes(items.size(), 1);
  for (std::size_t i = 0; i < items.size(); ++i)
    if (const auto* v = std::get_if<ExprVariable>(&items[i]); v && std::holds_alternative<HeaderVariable>(v->variable))
      sizes[i] = 2;
  std::size_t depth = stack_.size();
  for (std::size_t i = 0; i < items.size(); ++i) {
    const ExpressionItem& item = items[i];
    if (const auto* l = std::get_if<ExprLocal>(&item)) {
      stack_.push_back({kLocal, 0, l->index, 0, 0});
    } else if (const auto* m = std::get_if<ExprMatch>(&item)) {
      stack_.push_back({kMatch, m->number, 0, 0, 0});
    } else if (const auto* v = std::get_if<ExprVariable>(&item)) {
      push_variable(v->variable);
    } else if (const auto* n = std::get_if<std::int64_t>(&item)) {
      stack_.push_back({kInteger, 0, 0, 0, static_cast<std::uint64_t>(*n)});
    } else if (const auto* f = std::get_if<double>(&item)) {
      stack_.push_back({kFloat, 0, 0, 0, std::bit_cast<std::uint64_t>(*f)});
    } else if (const auto* t = std::get_if<ExprText>(&item)) {
      push_value(Value{TextRef{t->index}});
    } else if (const auto* b = std::get_if<BinaryOperator>(&item)) {
      stack_.push_back({kBinary, static_cast<std::uint8_t>(*b), 0, 0, 0});
    } else if (const auto* u = std::get_if<UnaryOperator>(&item)) {
      stack_.push_back({kUnary, static_cast<std::uint8_t>(*u), 0, 0, 0});
    } else if (const auto* sc = std::get_if<ShortCircuit>(&item)) {
      std::uint32_t skip = 0;
      std::size_t last = std::min<std::size_t>(items.size(), i + 1 + sc->distance);
      for (std::size_t k = i + 1; k < last; ++k) skip += sizes[k];
      stack_.push_back({kSkip, sc->op, 0, skip, 0});
    } else if (const auto* call = std::get_if<FunctionCall>(&item)) {
      stack_.push_back({kCall, 0, static_cast<std::uint16_t>(call->arguments), call->id, 0});
    } else if (std::holds_alternative<ArrayAccess>(item)) {
      stack_.push_back({kArrayAccess, 0, 0, 0, 0});
    } else {
      stack_.push_back({kArrayBuild, 0, 0, std::get<ArrayBuild>(item).count, 0});
    }
  }
  return flush_operands(depth);
}

void Emitter::put_jump(std::uint8_t opcode, std::uint32_t target) {
  fixups_.push_back({static_cast<std::uint32_t>(code_.size() + 1), target});
  put_u8(opcode);
  put_u32(0xFFFFFFFF);
}

void Emitter::emit_instruction(const Instruction& instruction) {
  if (emit_control(instruction)) return;
  if (emit_action(instruction)) return;
  if (const auto* r = std::get_if<Require>(&instruction)) {
    RecordRun run = push_capabilities(r->capabilities);
    put_u8(kRequire);
    put_run(run);
  } else if (const auto* k = std::get_if<Keep>(&instruction)) {
    RecordRun flags = list_operand(k->flags);
    put_u8(kKeep);
    put_run(flags);
  } else if (std::holds_alternative<Discard>(instruction)) {
    put_u8(kDiscard);
  } else if (std::holds_alternative<Stop>(instruction)) {
    put_u8(kStop);
  } else if (const auto* rj = std::get_if<Reject>(&instruction)) {
    ValueRecord reason = value_operand(rj->reason);
    put_u8(kReject);
    put_u8(rj->ereject ? 1 : 0);
    put_record(reason);
  } else if (const auto* j = std::get_if<Jmp>(&instruction)) {
    put_jump(kJmp, j->target);
  } else if (const auto* z = std::get_if<Jz>(&instruction)) {
    put_jump(kJz, z->target);
  } else if (const auto* nz = std::get_if<Jnz>(&instruction)) {
    put_jump(kJnz, nz->target);
  } else if (const auto* e = std::get_if<Eval>(&instruction)) {
    RecordRun expression = push_expression(e->expression);
    put_u8(kEval);
    put_run(expression);
  } else if (const auto* t = std::get_if<TestInstruction>(&instruction)) {
    check(t->test != nullptr);
    emit_test(*t->test);
  }
  check(stack_.empty());
}

}  // namespace v1::sieve
