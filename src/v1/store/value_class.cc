// Key layouts of the version 1 value classes. Numbers are big-endian so that
// byte order is numeric order. A = account id (4), C = collection (1),
// D = document id (4); lengths exclude the subspace letter.
//
//   Property, AuxProperty       := A C field D                                 10   'p' / 'c'
//   ValueIndex (u64)            := A C field 0x00 value:8 D                    19   'v'
//   ValueIndex (16 bytes)       := A C field 0x01 value:16 ~D                  27   'v'
//   DocumentCounter             := 0x04 A D                                     9   'n'
//   AccessGrant                 := grantee:4 A C D                             13   'a'
//   TaskQueue Task              := 0x00 task_id:8                               9   'f'
//   TaskQueue Due               := 0x01 0x00 kind:1 due:8 task_id:8            19   'f'
//   BlobLink                    := hash:32 [u64:8 | A C D | A u64:8]    32/40/41/44 'k'
//   Registry Object             := type:2 id:8                                 10   by type
//   Registry Link               := 0xFF 0xFE to_type:2 to_id:8 from_type:2 from_id:8  22 'g'
//   Registry Index              := type:2 property:2 value:n id:8          12 + n   'b'
//   Registry Presence           := 0xFF 0xFF type:2 id:8                       12   'b'
//   Registry Unique             := (type:2 | 0xFF 0xFF) property:2 value:n  4 + n   'g'
//   Registry IdCounter          := 0x06 type:2                                  3   'n'
//   Queue Message               := queue_id:8                                   8   'e'
//   Queue Event                 := name:8 due:8 queue_id:8                     24   'q'
//   Queue EventTail             := 0xFF*8 tenant:8 queue_id:8                  24   'q'
//   Queue QuotaCount / QuotaSize := 0x08 / 0x09 key:16                         17   'n'
//   Telemetry                   := id:8                                         8   'o' / 'x'
//   Search Term                 := index account:4 flag term:n n field tail:2  10 + n 'z'
//   Search AccountEntry         := index account:4 number:4                     9   'm'
//   Search GlobalTerm           := index field term:n n tail:2              5 + n   'z'
//   Search GlobalEntry          := index id:8                                   9   'm'
//   Search IndexNumber          := index 0x02 number:2                          4   'z'
//   Search Document             := index account:4 document:4 number:8         17   'y'
//   Search MarkerA / MarkerB    := 0xFF index account:4 (0x00 | 0x01)           7   'y'
//   Raw                         := key:n                                        n   given
//   ShareNotification           := account:4 0x09 change_id:8                  13   'l'
//   CollectionCounter           := 0x00 A C                                     6   'n'
//   AccountCounter              := 0x01 A collection:1                          6   'n'
//   UsageByKind                 := 0x02 A kind:1                                6   'n'
//   QuotaUsed                   := 0x03 A                                       5   'n'
//   TenantQuotaUsed             := 0x05 tenant:4                                5   'n'
//   NodeLease                   := 0x01 node_id:2                               3   'u'
//   AccountIndex                := A 0x0E form:1 ...                        11/15   'p'
//       ByDocument C D | ByNumberDocument number:4 C D |
//       ByCollectionNumber C number:4 | ByNumberCollection number:4 C
#include <algorithm>

#include "v1/store/internal_error.h"
#include "platform/codec/fixed.h"
#include "v1/store/subspace.h"
#include "v1/store/task_id.h"
#include "v1/store/value_key.h"

namespace v1::store {
using platform::codec::put_u16_be;
using platform::codec::put_u32_be;
using platform::codec::put_u64_be;
namespace {

template <class... F>
struct Overload : F... {
  using F::operator()...;
};
template <class... F>
Overload(F...) -> Overload<F...>;

uint8_t search_index_byte(SearchIndex index) {
  auto b = static_cast<uint8_t>(index);
  if (b > 4) unreachable();
  return b;
}

uint8_t subspace_of(const RegistryClass& r) {
  return std::visit(Overload{
                        [](const RegistryObject& o) { return registry_object_subspace(o.object_type); },
                        [](const RegistryLink&) -> uint8_t { return 'g'; },
                        [](const RegistryIndex&) -> uint8_t { return 'b'; },
                        [](const RegistryPresence&) -> uint8_t { return 'b'; },
                        [](const RegistryUnique&) -> uint8_t { return 'g'; },
                        [](const RegistryIdCounter&) -> uint8_t { return 'n'; },
                    },
                    r);
}

uint8_t subspace_of(const QueueClass& q) {
  switch (q.index()) {
    case 0: return 'e';
    case 1:
    case 2: return 'q';
    default: return 'n';
  }
}

uint8_t subspace_of(const SearchClass& s) {
  switch (s.index()) {
    case 0:
    case 2:
    case 4: return 'z';
    case 1:
    case 3: return 'm';
    default: return 'y';
  }
}

std::size_t size_of(const RegistryClass& r) {
  return std::visit(Overload{
                        [](const RegistryObject&) -> std::size_t { return 10; },
                        [](const RegistryLink&) -> std::size_t { return 22; },
                        [](const RegistryIndex& i) -> std::size_t { return 12 + i.value.size(); },
                        [](const RegistryPresence&) -> std::size_t { return 12; },
                        [](const RegistryUnique& u) -> std::size_t { return 4 + u.value.size(); },
                        [](const RegistryIdCounter&) -> std::size_t { return 3; },
                    },
                    r);
}

std::size_t size_of(const SearchClass& s) {
  return std::visit(Overload{
                        [](const SearchTermKey& t) -> std::size_t { return 10 + t.term.len; },
                        [](const SearchAccountEntry&) -> std::size_t { return 9; },
                        [](const SearchGlobalTerm& t) -> std::size_t { return 5 + t.term.len; },
                        [](const SearchGlobalEntry&) -> std::size_t { return 9; },
                        [](const SearchIndexNumber&) -> std::size_t { return 4; },
                        [](const SearchDocument&) -> std::size_t { return 17; },
                        [](const SearchMarkerA&) -> std::size_t { return 7; },
                        [](const SearchMarkerB&) -> std::size_t { return 7; },
                    },
                    s);
}

void put_bytes(Bytes& out, ByteView b) { out.insert(out.end(), b.begin(), b.end()); }

void serialize_registry(const RegistryClass& r, Bytes& out) {
  std::visit(Overload{
                 [&](const RegistryObject& o) {
                   put_u16_be(out, o.object_type);
                   put_u64_be(out, o.id);
                 },
                 [&](const RegistryLink& l) {
                   out.push_back(0xFF);
                   out.push_back(0xFE);
                   put_u16_be(out, l.to_type);
                   put_u64_be(out, l.to_id);
                   put_u16_be(out, l.from_type);
                   put_u64_be(out, l.from_id);
                 },
                 [&](const RegistryIndex& i) {
                   put_u16_be(out, i.object_type);
                   put_u16_be(out, i.property);
                   put_bytes(out, i.value);
                   put_u64_be(out, i.id);
                 },
                 [&](const RegistryPresence& p) {
                   out.push_back(0xFF);
                   out.push_back(0xFF);
                   put_u16_be(out, p.object_type);
                   put_u64_be(out, p.id);
                 },
                 [&](const RegistryUnique& u) {
                   put_u16_be(out, u.object_type.value_or(0xFFFF));
                   put_u16_be(out, u.property);
                   put_bytes(out, u.value);
                 },
                 [&](const RegistryIdCounter& c) {
                   out.push_back(0x06);
                   put_u16_be(out, c.object_type);
                 },
             },
             r);
}

void serialize_queue(const QueueClass& q, Bytes& out) {
  std::visit(Overload{
                 [&](const QueueMessage& m) { put_u64_be(out, m.queue_id); },
                 [&](const QueueEvent& e) {
                   put_bytes(out, e.queue_name);
                   put_u64_be(out, e.due);
                   put_u64_be(out, e.queue_id);
                 },
                 [&](const QueueEventTail& t) {
                   put_u64_be(out, ~uint64_t{0});
                   put_u64_be(out, t.tenant_id);
                   put_u64_be(out, t.queue_id);
                 },
                 [&](const QueueQuotaCount& c) {
                   out.push_back(0x08);
                   put_bytes(out, c.key);
                 },
                 [&](const QueueQuotaSize& c) {
                   out.push_back(0x09);
                   put_bytes(out, c.key);
                 },
             },
             q);
}

void serialize_search(const SearchClass& s, Bytes& out, uint32_t document_id) {
  std::visit(Overload{
                 [&](const SearchTermKey& t) {
                   out.push_back(search_index_byte(t.index));
                   put_u32_be(out, t.account_id);
                   out.push_back(t.field == 10 && t.index == SearchIndex::Email ? 1 : 0);
                   put_bytes(out, t.term.view());
                   out.push_back(t.term.len);
                   out.push_back(t.field);
                   put_u16_be(out, t.tail);
                 },
                 [&](const SearchAccountEntry& e) {
                   out.push_back(search_index_byte(e.index));
                   put_u32_be(out, e.account_id);
                   put_u32_be(out, e.number);
                 },
                 [&](const SearchGlobalTerm& t) {
                   out.push_back(search_index_byte(t.index));
                   out.push_back(t.field);
                   put_bytes(out, t.term.view());
                   out.push_back(t.term.len);
                   put_u16_be(out, t.tail);
                 },
                 [&](const SearchGlobalEntry& e) {
                   out.push_back(search_index_byte(e.index));
                   put_u64_be(out, e.id);
                 },
                 [&](const SearchIndexNumber& n) {
                   out.push_back(search_index_byte(n.index));
                   out.push_back(0x02);
                   put_u16_be(out, n.number);
                 },
                 [&](const SearchDocument& d) {
                   out.push_back(search_index_byte(d.index));
                   put_u32_be(out, d.account_id);
                   put_u32_be(out, d.document_id.value_or(document_id));
                   put_u64_be(out, d.number);
                 },
                 [&](const SearchMarkerA& m) {
                   out.push_back(0xFF);
                   out.push_back(search_index_byte(m.index));
                   put_u32_be(out, m.account_id);
                   out.push_back(0x00);
                 },
                 [&](const SearchMarkerB& m) {
                   out.push_back(0xFF);
                   out.push_back(search_index_byte(m.index));
                   put_u32_be(out, m.account_id);
                   out.push_back(0x01);
                 },
             },
             s);
}

}  // namespace

SearchTerm SearchTerm::of(ByteView term) {
  SearchTerm t;
  t.len = static_cast<uint8_t>(std::min<std::size_t>(term.size(), 16));
  std::copy_n(term.begin(), t.len, t.bytes.begin());
  return t;
}

KeyRange search_account_range(SearchIndex index, uint32_t account_id) {
  KeyRange r;
  r.from.push_back(search_index_byte(index));
  put_u32_be(r.from, account_id);
  r.to = r.from;
  r.to.insert(r.to.end(), 22, 0xFF);
  return r;
}

uint8_t ValueClass::subspace() const {
  return std::visit(
      Overload{
          [](const Property&) -> uint8_t { return 'p'; },
          [](const AuxProperty&) -> uint8_t { return 'c'; },
          [](const ValueIndex&) -> uint8_t { return 'v'; },
          [](const DocumentCounter&) -> uint8_t { return 'n'; },
          [](const AccessGrant&) -> uint8_t { return 'a'; },
          [](const TaskQueueClass&) -> uint8_t { return 'f'; },
          [](const BlobLink&) -> uint8_t { return 'k'; },
          [](const RegistryClass& r) { return subspace_of(r); },
          [](const QueueClass& q) { return subspace_of(q); },
          [](const Telemetry& t) -> uint8_t { return t.kind == Telemetry::Kind::Span ? 'o' : 'x'; },
          [](const SearchClass& s) { return subspace_of(s); },
          [](const Raw& r) { return r.subspace; },
          [](const ShareNotification&) -> uint8_t { return 'l'; },
          [](const CollectionCounter&) -> uint8_t { return 'n'; },
          [](const AccountCounter&) -> uint8_t { return 'n'; },
          [](const QuotaUsed&) -> uint8_t { return 'n'; },
          [](const UsageByKind&) -> uint8_t { return 'n'; },
          [](const TenantQuotaUsed&) -> uint8_t { return 'n'; },
          [](const NodeLease&) -> uint8_t { return 'u'; },
          [](const AccountIndexClass&) -> uint8_t { return 'p'; },
      },
      v_);
}

std::size_t ValueClass::serialized_size() const {
  return std::visit(
      Overload{
          [](const Property&) -> std::size_t { return 10; },
          [](const AuxProperty&) -> std::size_t { return 10; },
          [](const ValueIndex& v) -> std::size_t { return v.value.index() == 0 ? 19 : 27; },
          [](const DocumentCounter&) -> std::size_t { return 9; },
          [](const AccessGrant&) -> std::size_t { return 13; },
          [](const TaskQueueClass& t) -> std::size_t {
            return t.form == TaskQueueClass::Form::Task ? 9 : 19;
          },
          [](const BlobLink& b) -> std::size_t {
            switch (b.target) {
              case BlobLink::Target::None: return 32;
              case BlobLink::Target::Id: return 40;
              case BlobLink::Target::Document: return 41;
              case BlobLink::Target::AccountId: return 44;
            }
            return 32;
          },
          [](const RegistryClass& r) { return size_of(r); },
          [](const QueueClass& q) -> std::size_t {
            switch (q.index()) {
              case 0: return 8;
              case 1:
              case 2: return 24;
              default: return 17;
            }
          },
          [](const Telemetry&) -> std::size_t { return 8; },
          [](const SearchClass& s) { return size_of(s); },
          [](const Raw& r) -> std::size_t { return r.key.size(); },
          [](const ShareNotification&) -> std::size_t { return 13; },
          [](const CollectionCounter&) -> std::size_t { return 6; },
          [](const AccountCounter&) -> std::size_t { return 6; },
          [](const QuotaUsed&) -> std::size_t { return 5; },
          [](const UsageByKind&) -> std::size_t { return 6; },
          [](const TenantQuotaUsed&) -> std::size_t { return 5; },
          [](const NodeLease&) -> std::size_t { return 3; },
          [](const AccountIndexClass& a) -> std::size_t {
            return a.form == AccountIndexClass::Form::ByNumberDocument ? 15 : 11;
          },
      },
      v_);
}

void ValueKey::serialize(const ValueClass& cls, Bytes& out, uint32_t a, uint8_t c, uint32_t d,
                         bool with_subspace) {
  out.reserve(out.size() + cls.serialized_size() + 1);
  if (with_subspace) out.push_back(cls.subspace());
  std::visit(
      Overload{
          [&](const Property& p) {
            put_u32_be(out, a);
            out.push_back(c);
            out.push_back(p.field);
            put_u32_be(out, d);
          },
          [&](const AuxProperty& p) {
            put_u32_be(out, a);
            out.push_back(c);
            out.push_back(p.field);
            put_u32_be(out, d);
          },
          [&](const ValueIndex& v) {
            put_u32_be(out, a);
            out.push_back(c);
            out.push_back(v.field);
            if (const auto* n = std::get_if<uint64_t>(&v.value)) {
              out.push_back(0x00);
              put_u64_be(out, *n);
              put_u32_be(out, d);
            } else {
              out.push_back(0x01);
              put_bytes(out, std::get<1>(v.value));
              put_u32_be(out, ~d);
            }
          },
          [&](const DocumentCounter&) {
            out.push_back(0x04);
            put_u32_be(out, a);
            put_u32_be(out, d);
          },
          [&](const AccessGrant& g) {
            put_u32_be(out, g.grantee);
            put_u32_be(out, a);
            out.push_back(c);
            put_u32_be(out, d);
          },
          [&](const TaskQueueClass& t) {
            const uint64_t id = resolve_task_id(t.id, a, d);
            if (t.form == TaskQueueClass::Form::Task) {
              out.push_back(0x00);
            } else {
              out.push_back(0x01);
              out.push_back(0x00);
              out.push_back(t.kind);
              put_u64_be(out, t.due);
            }
            put_u64_be(out, id);
          },
          [&](const BlobLink& b) {
            put_bytes(out, b.hash);
            switch (b.target) {
              case BlobLink::Target::None: break;
              case BlobLink::Target::Id: put_u64_be(out, b.id); break;
              case BlobLink::Target::Document:
                put_u32_be(out, a);
                out.push_back(c);
                put_u32_be(out, d);
                break;
              case BlobLink::Target::AccountId:
                put_u32_be(out, a);
                put_u64_be(out, b.id);
                break;
            }
          },
          [&](const RegistryClass& r) { serialize_registry(r, out); },
          [&](const QueueClass& q) { serialize_queue(q, out); },
          [&](const Telemetry& t) { put_u64_be(out, t.id); },
          [&](const SearchClass& s) { serialize_search(s, out, d); },
          [&](const Raw& r) { put_bytes(out, r.key); },
          [&](const ShareNotification& s) {
            put_u32_be(out, s.account_id);
            out.push_back(0x09);
            put_u64_be(out, s.change_id);
          },
          [&](const CollectionCounter&) {
            out.push_back(0x00);
            put_u32_be(out, a);
            out.push_back(c);
          },
          [&](const AccountCounter& k) {
            out.push_back(0x01);
            put_u32_be(out, a);
            out.push_back(k.collection);
          },
          [&](const QuotaUsed&) {
            out.push_back(0x03);
            put_u32_be(out, a);
          },
          [&](const UsageByKind& k) {
            out.push_back(0x02);
            put_u32_be(out, a);
            out.push_back(k.kind);
          },
          [&](const TenantQuotaUsed& t) {
            out.push_back(0x05);
            put_u32_be(out, t.tenant_id);
          },
          [&](const NodeLease& n) {
            out.push_back(0x01);
            put_u16_be(out, n.node_id);
          },
          [&](const AccountIndexClass& x) {
            put_u32_be(out, a);
            out.push_back(0x0E);
            out.push_back(static_cast<uint8_t>(x.form));
            switch (x.form) {
              case AccountIndexClass::Form::ByDocument:
                out.push_back(c);
                put_u32_be(out, d);
                break;
              case AccountIndexClass::Form::ByNumberDocument:
                put_u32_be(out, x.number);
                out.push_back(c);
                put_u32_be(out, d);
                break;
              case AccountIndexClass::Form::ByCollectionNumber:
                out.push_back(c);
                put_u32_be(out, x.number);
                break;
              case AccountIndexClass::Form::ByNumberCollection:
                put_u32_be(out, x.number);
                out.push_back(c);
                break;
            }
          },
      },
      cls.variant());
}

Bytes ValueKey::serialize() const {
  Bytes out;
  out.reserve(value_class.serialized_size());
  serialize(out, false);
  return out;
}

}  // namespace v1::store
