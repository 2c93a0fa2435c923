// The encoding of the tests: each test record becomes its opcode and
// operands. Operands are encoded in the order they are written, except that
// the body test encodes its content types before its keys and the duplicate
// test its identifier before its handle, so the value table and the string
// pool fill in that order.
//
//   address      0x09 names:list keys:list part:u8 match:u8 param:u64 comparator:u8
//                     has_index:u8 index:i32 anychild:u8 not:u8
//   envelope     0x0A parts:list keys:list part:u8 match:u8 param:u64 comparator:u8
//                     has_zone:u8 zone:u64 not:u8
//   exists       0x0B names:list anychild:u8 not:u8
//   header       0x0C names:list keys:list match:u8 param:u64 comparator:u8 has_index:u8
//                     index:i32 mime:u8 params:list anychild:u8 not:u8
//   size         0x0D over:u8 limit:u64 not:u8
//   invalid      0x0E name_offset:u32 name_length:u32 line:u32 column:u32
//   body         0x0F keys:list transform:u8 types:list match:u8 param:u64 comparator:u8
//                     subject:u8 not:u8
//   convert      0x10 from:value to:value params:list not:u8
//   date         0x12 header:value keys:list match:u8 param:u64 comparator:u8 has_index:u8
//                     index:i32 zone:u8 offset:u64 part:u8 anychild:u8 not:u8
//   currentdate  0x13 has_zone:u8 zone:u64 match:u8 param:u64 comparator:u8 part:u8 keys:list
//                     not:u8
//   duplicate    0x14 handle:value id_kind:u8 id:value has_seconds:u8 seconds:u64 last:u8 not:u8
//   string       0x15 match:u8 param:u64 comparator:u8 source:list keys:list not:u8
//   environment  0x16 match:u8 param:u64 comparator:u8 name:list keys:list not:u8
//   notify_method_capability
//                0x17 comparator:u8 match:u8 param:u64 uri:value capability:value keys:list not:u8
//   valid_notify_method 0x18 uris:list not:u8     valid_ext_list 0x19 names:list not:u8
//   ihave        0x1A capabilities:list not:u8
//   hasflag      0x1B comparator:u8 match:u8 param:u64 variables:list keys:list not:u8
//   mailboxexists 0x1C names:list not:u8
//   metadata     0x1D match:u8 param:u64 comparator:u8 has_mailbox:u8 mailbox:value
//                     annotation:value keys:list not:u8
//   metadataexists 0x1E mailbox:value names:list not:u8
//   mailboxidexists 0x1F ids:list not:u8
//   spamtest     0x20 value:value match:u8 param:u64 comparator:u8 percent:u8 not:u8
//   virustest    0x21 value:value match:u8 param:u64 comparator:u8 not:u8
//   specialuse_exists 0x22 mailbox:value flags:list not:u8
//
// An absent optional value is the absent record; an absent list of the
// header and body tests is (0, 0).
#include <cstdlib>

#include "v1/sieve/emitter.h"

namespace v1::sieve {
namespace {

enum TestOpcode : std::uint8_t {
  kOpTestTrue = 0x07, kOpTestFalse = 0x08, kOpTestAddress = 0x09, kOpTestEnvelope = 0x0A, kOpTestExists = 0x0B,
  kOpTestHeader = 0x0C, kOpTestSize = 0x0D, kOpTestInvalid = 0x0E, kOpTestBody = 0x0F, kOpTestConvert = 0x10,
  kOpTestDate = 0x12, kOpTestCurrentDate = 0x13, kOpTestDuplicate = 0x14, kOpTestString = 0x15,
  kOpTestEnvironment = 0x16, kOpTestNotifyMethodCapability = 0x17, kOpTestValidNotifyMethod = 0x18,
  kOpTestValidExtList = 0x19, kOpTestIhave = 0x1A, kOpTestHasFlag = 0x1B, kOpTestMailboxExists = 0x1C,
  kOpTestMetadata = 0x1D, kOpTestMetadataExists = 0x1E, kOpTestMailboxIdExists = 0x1F, kOpTestSpamTest = 0x20,
  kOpTestVirusTest = 0x21, kOpTestSpecialUseExists = 0x22,
};

constexpr std::uint8_t kEnvelopePartTag = 32;

std::uint8_t test_flag(bool b) { return b ? 1 : 0; }

}  // namespace

std::uint8_t comparator_operand(const Comparator& comparator) {
  return comparator.kind == ComparatorKind::Other ? 0 : static_cast<std::uint8_t>(comparator.kind);
}

std::uint64_t match_operand(const MatchType& match) {
  if (match.sets_match_variables()) return match.match_variables;
  if (match.kind == MatchKind::Value || match.kind == MatchKind::Count)
    return static_cast<std::uint64_t>(match.relational);
  return 0;
}

void Emitter::emit_test(const Test& test) {
  auto optional_operand = [this](const std::optional<Value>& value) {
    return value ? value_operand(*value) : ValueRecord{};
  };
  auto put_match = [this](const MatchType& match) {
    put_u8(static_cast<std::uint8_t>(match.kind));
    put_u64(match_operand(match));
  };
  auto put_index = [this](const std::optional<std::int32_t>& index) {
    put_u8(test_flag(index.has_value()));
    put_u32(static_cast<std::uint32_t>(index.value_or(0)));
  };
  auto put_zone = [this](const std::optional<std::int64_t>& zone) {
    put_u8(test_flag(zone.has_value()));
    put_u64(static_cast<std::uint64_t>(zone.value_or(0)));
  };

  if (std::holds_alternative<TestTrue>(test)) {
    put_u8(kOpTestTrue);
  } else if (std::holds_alternative<TestFalse>(test)) {
    put_u8(kOpTestFalse);
  } else if (const auto* a = std::get_if<TestAddress>(&test)) {
    RecordRun names = list_operand(a->header_list);
    RecordRun keys = list_operand(a->key_list);
    put_u8(kOpTestAddress);
    put_run(names);
    put_run(keys);
    put_u8(static_cast<std::uint8_t>(a->address_part));
    put_match(a->match_type);
    put_u8(comparator_operand(a->comparator));
    put_index(a->index);
    put_u8(test_flag(a->mime_anychild));
    put_u8(test_flag(a->is_not));
  } else if (const auto* e = std::get_if<TestEnvelope>(&test)) {
    RecordRun parts{record_count(), static_cast<std::uint32_t>(e->envelope_list.size())};
    for (EnvelopeField field : e->envelope_list)
      append_record({kEnvelopePartTag, static_cast<std::uint8_t>(field), 0, 0, 0});
    RecordRun keys = list_operand(e->key_list);
    put_u8(kOpTestEnvelope);
    put_run(parts);
    put_run(keys);
    put_u8(static_cast<std::uint8_t>(e->address_part));
    put_match(e->match_type);
    put_u8(comparator_operand(e->comparator));
    put_zone(e->zone);
    put_u8(test_flag(e->is_not));
  } else if (const auto* x = std::get_if<TestExists>(&test)) {
    RecordRun names = list_operand(x->header_list);
    put_u8(kOpTestExists);
    put_run(names);
    put_u8(test_flag(x->mime_anychild));
    put_u8(test_flag(x->is_not));
  } else if (const auto* h = std::get_if<TestHeader>(&test)) {
    RecordRun names = list_operand(h->header_list);
    RecordRun keys = list_operand(h->key_list);
    RecordRun params = h->mime_opts.kind == MimeOptsKind::Param ? list_operand(h->mime_opts.params) : RecordRun{};
    put_u8(kOpTestHeader);
    put_run(names);
    put_run(keys);
    put_match(h->match_type);
    put_u8(comparator_operand(h->comparator));
    put_index(h->index);
    put_u8(static_cast<std::uint8_t>(h->mime_opts.kind));
    put_run(params);
    put_u8(test_flag(h->mime_anychild));
    put_u8(test_flag(h->is_not));
  } else if (const auto* z = std::get_if<TestSize>(&test)) {
    put_u8(kOpTestSize);
    put_u8(test_flag(z->over));
    put_u64(z->limit);
    put_u8(test_flag(z->is_not));
  } else if (const auto* i = std::get_if<TestInvalid>(&test)) {
    PoolText name = intern_text(i->name);
    put_u8(kOpTestInvalid);
    put_u32(name.offset);
    put_u32(name.length);
    put_u32(i->line_num);
    put_u32(i->line_pos);
  } else if (const auto* b = std::get_if<TestBody>(&test)) {
    RecordRun types = b->body_transform == BodyTransform::Content ? list_operand(b->content_types) : RecordRun{};
    RecordRun keys = list_operand(b->key_list);
    put_u8(kOpTestBody);
    put_run(keys);
    put_u8(static_cast<std::uint8_t>(b->body_transform));
    put_run(types);
    put_match(b->match_type);
    put_u8(comparator_operand(b->comparator));
    put_u8(test_flag(b->subject));
    put_u8(test_flag(b->is_not));
  } else if (const auto* c = std::get_if<TestConvert>(&test)) {
    ValueRecord from = value_operand(c->from_media_type);
    ValueRecord to = value_operand(c->to_media_type);
    RecordRun params = list_operand(c->transcoding_params);
    put_u8(kOpTestConvert);
    put_record(from);
    put_record(to);
    put_run(params);
    put_u8(test_flag(c->is_not));
  } else if (const auto* d = std::get_if<TestDate>(&test)) {
    ValueRecord header = value_operand(d->header_name);
    RecordRun keys = list_operand(d->key_list);
    put_u8(kOpTestDate);
    put_record(header);
    put_run(keys);
    put_match(d->match_type);
    put_u8(comparator_operand(d->comparator));
    put_index(d->index);
    put_u8(static_cast<std::uint8_t>(d->zone));
    put_u64(d->zone == DateZone::Time ? static_cast<std::uint64_t>(d->zone_offset) : 0);
    put_u8(static_cast<std::uint8_t>(d->date_part));
    put_u8(test_flag(d->mime_anychild));
    put_u8(test_flag(d->is_not));
  } else if (const auto* cd = std::get_if<TestCurrentDate>(&test)) {
    RecordRun keys = list_operand(cd->key_list);
    put_u8(kOpTestCurrentDate);
    put_zone(cd->zone);
    put_match(cd->match_type);
    put_u8(comparator_operand(cd->comparator));
    put_u8(static_cast<std::uint8_t>(cd->date_part));
    put_run(keys);
    put_u8(test_flag(cd->is_not));
  } else if (const auto* dup = std::get_if<TestDuplicate>(&test)) {
    bool has_identifier = dup->dup_match != DupMatch::Default;
    ValueRecord identifier = has_identifier ? optional_operand(dup->identifier) : ValueRecord{};
    ValueRecord handle = optional_operand(dup->handle);
    put_u8(kOpTestDuplicate);
    put_record(handle);
    put_u8(static_cast<std::uint8_t>(dup->dup_match));
    put_record(identifier);
    put_u8(test_flag(dup->seconds.has_value()));
    put_u64(dup->seconds.value_or(0));
    put_u8(test_flag(dup->last));
    put_u8(test_flag(dup->is_not));
  } else if (const auto* s = std::get_if<TestString>(&test)) {
    RecordRun source = list_operand(s->source);
    RecordRun keys = list_operand(s->key_list);
    put_u8(kOpTestString);
    put_match(s->match_type);
    put_u8(comparator_operand(s->comparator));
    put_run(source);
    put_run(keys);
    put_u8(test_flag(s->is_not));
  } else if (const auto* env = std::get_if<TestEnvironment>(&test)) {
    RecordRun source = list_operand(env->source);
    RecordRun keys = list_operand(env->key_list);
    put_u8(kOpTestEnvironment);
    put_match(env->match_type);
    put_u8(comparator_operand(env->comparator));
    put_run(source);
    put_run(keys);
    put_u8(test_flag(env->is_not));
  } else if (const auto* n = std::get_if<TestNotifyMethodCapability>(&test)) {
    ValueRecord uri = value_operand(n->notification_uri);
    ValueRecord capability = value_operand(n->notification_capability);
    RecordRun keys = list_operand(n->key_list);
    put_u8(kOpTestNotifyMethodCapability);
    put_u8(comparator_operand(n->comparator));
    put_match(n->match_type);
    put_record(uri);
    put_record(capability);
    put_run(keys);
    put_u8(test_flag(n->is_not));
  } else if (const auto* vn = std::get_if<TestValidNotifyMethod>(&test)) {
    RecordRun uris = list_operand(vn->notification_uris);
    put_u8(kOpTestValidNotifyMethod);
    put_run(uris);
    put_u8(test_flag(vn->is_not));
  } else if (const auto* ve = std::get_if<TestValidExtList>(&test)) {
    RecordRun names = list_operand(ve->list_names);
    put_u8(kOpTestValidExtList);
    put_run(names);
    put_u8(test_flag(ve->is_not));
  } else if (const auto* ih = std::get_if<TestIhave>(&test)) {
    RecordRun capabilities = push_capabilities(ih->capabilities);
    put_u8(kOpTestIhave);
    put_run(capabilities);
    put_u8(test_flag(ih->is_not));
  } else if (const auto* hf = std::get_if<TestHasFlag>(&test)) {
    std::size_t depth = stack_.size();
    for (const Variable& variable : hf->variable_list) push_variable(variable);
    RecordRun variables = flush_operands(depth);
    RecordRun keys = list_operand(hf->key_list);
    put_u8(kOpTestHasFlag);
    put_u8(comparator_operand(hf->comparator));
    put_match(hf->match_type);
    put_run(variables);
    put_run(keys);
    put_u8(test_flag(hf->is_not));
  } else if (const auto* me = std::get_if<TestMailboxExists>(&test)) {
    RecordRun names = list_operand(me->mailbox_names);
    put_u8(kOpTestMailboxExists);
    put_run(names);
    put_u8(test_flag(me->is_not));
  } else if (const auto* md = std::get_if<TestMetadata>(&test)) {
    ValueRecord mailbox = optional_operand(md->mailbox);
    ValueRecord annotation = value_operand(md->annotation);
    RecordRun keys = list_operand(md->key_list);
    put_u8(kOpTestMetadata);
    put_match(md->match_type);
    put_u8(comparator_operand(md->comparator));
    put_u8(test_flag(md->mailbox.has_value()));
    put_record(mailbox);
    put_record(annotation);
    put_run(keys);
    put_u8(test_flag(md->is_not));
  } else if (const auto* mx = std::get_if<TestMetadataExists>(&test)) {
    ValueRecord mailbox = optional_operand(mx->mailbox);
    RecordRun names = list_operand(mx->annotation_names);
    put_u8(kOpTestMetadataExists);
    put_record(mailbox);
    put_run(names);
    put_u8(test_flag(mx->is_not));
  } else if (const auto* mi = std::get_if<TestMailboxIdExists>(&test)) {
    RecordRun ids = list_operand(mi->mailbox_ids);
    put_u8(kOpTestMailboxIdExists);
    put_run(ids);
    put_u8(test_flag(mi->is_not));
  } else if (const auto* sp = std::get_if<TestSpamTest>(&test)) {
    ValueRecord value = value_operand(sp->value);
    put_u8(kOpTestSpamTest);
    put_record(value);
    put_match(sp->match_type);
    put_u8(comparator_operand(sp->comparator));
    put_u8(test_flag(sp->percent));
    put_u8(test_flag(sp->is_not));
  } else if (const auto* vt = std::get_if<TestVirusTest>(&test)) {
    ValueRecord value = value_operand(vt->value);
    put_u8(kOpTestVirusTest);
    put_record(value);
    put_match(vt->match_type);
    put_u8(comparator_operand(vt->comparator));
    put_u8(test_flag(vt->is_not));
  } else if (const auto* su = std::get_if<TestSpecialUseExists>(&test)) {
    ValueRecord mailbox = optional_operand(su->mailbox);
    RecordRun flags = list_operand(su->attributes);
    put_u8(kOpTestSpecialUseExists);
    put_record(mailbox);
    put_run(flags);
    put_u8(test_flag(su->is_not));
  } else {
    std::abort();  // a test kind the grammar makes without an encoding here
  }
}

}  // namespace v1::sieve
