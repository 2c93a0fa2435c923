#include "v016/store/value_class.h"

#include <algorithm>

#include "platform/codec/fixed.h"

namespace v016::store {
namespace {

using platform::codec::put_u16_be;
using platform::codec::put_u32_be;
using platform::codec::put_u64_be;

template <class... F>
struct Overload : F... {
  using F::operator()...;
};

void put(Bytes& out, ByteView b) { out.insert(out.end(), b.begin(), b.end()); }

constexpr std::array<uint8_t, 117> make_registry_subspace() {
  std::array<uint8_t, 117> t{};
  t.fill('s');
  for (int k : {0, 37, 50, 51, 78, 80, 83, 108}) t[k] = 'd';
  t[12] = 'j';
  for (int k : {13, 32, 109}) t[k] = 'r';
  t[33] = 'h';
  t[110] = 'h';
  t[54] = 'x';
  t[102] = 'w';
  t[112] = 'o';
  return t;
}

uint8_t registry_class_subspace(const RegistryClass& c) {
  return std::visit(Overload{
                        [](const RegistryClass::Object& o) -> uint8_t { return registry_subspace(o.kind); },
                        [](const RegistryClass::Reference&) -> uint8_t { return 'g'; },
                        [](const RegistryClass::Unique&) -> uint8_t { return 'g'; },
                        [](const RegistryClass::Index&) -> uint8_t { return 'b'; },
                        [](const RegistryClass::IdMarker&) -> uint8_t { return 'b'; },
                        [](const RegistryClass::IdCounter&) -> uint8_t { return 'n'; },
                    },
                    c.v);
}

std::size_t term_len(const SearchIndexClass& s) {
  return std::visit(Overload{
                        [](const ShortBytes& b) { return b.view().size(); },
                        [](const Bytes& b) { return b.size(); },
                        [](const SearchIndexClass::NoTerm&) { return std::size_t{0}; },
                    },
                    s.term);
}

// Search keys. The first byte is the index number, plus 0x40 for a long
// term and 0x80 for none. G is the 8-byte global id; a document target
// puts its account (TA) after the first byte and its document (TD) last.
//   Short  index [TA] term L field (G | TD)
//   Long   index+0x40 [TA] field term (G | TD)
//   None   index+0x80 [TA] (G | TD)
void search_index_key(Bytes& out, const SearchIndexClass& s) {
  const auto* doc = std::get_if<SearchIndexClass::Document>(&s.target);
  auto put_account = [&] {
    if (doc) put_u32_be(out, doc->account_id);
  };
  auto put_tail = [&] {
    if (doc) {
      put_u32_be(out, doc->document_id);
    } else {
      put_u64_be(out, std::get<SearchIndexClass::Global>(s.target).id);
    }
  };
  std::visit(Overload{
                 [&](const ShortBytes& term) {
                   out.push_back(s.index);
                   put_account();
                   put(out, term.view());
                   out.push_back(static_cast<uint8_t>(term.view().size()));
                   out.push_back(s.field);
                 },
                 [&](const Bytes& term) {
                   out.push_back(static_cast<uint8_t>(s.index | 0x40));
                   put_account();
                   out.push_back(s.field);
                   put(out, term);
                 },
                 [&](const SearchIndexClass::NoTerm&) {
                   out.push_back(static_cast<uint8_t>(s.index | 0x80));
                   put_account();
                 },
             },
             s.term);
  put_tail();
}

void registry_key(Bytes& out, const RegistryClass& c) {
  std::visit(Overload{
                 [&](const RegistryClass::Object& o) {
                   put_u16_be(out, o.kind);
                   put_u64_be(out, o.id);
                 },
                 [&](const RegistryClass::Reference& r) {
                   put_u16_be(out, r.target_kind);
                   put_u64_be(out, r.target_id);
                   put_u16_be(out, r.kind);
                   put_u64_be(out, r.id);
                 },
                 [&](const RegistryClass::Index& i) {
                   put_u16_be(out, i.kind);
                   put_u16_be(out, i.property);
                   put(out, i.value);
                   put_u64_be(out, i.id);
                 },
                 [&](const RegistryClass::IdMarker& m) {
                   out.push_back(0xFF);
                   out.push_back(0xFF);
                   put_u16_be(out, m.kind);
                   put_u64_be(out, m.id);
                 },
                 [&](const RegistryClass::Unique& u) {
                   if (u.per_kind) {
                     put_u16_be(out, u.kind);
                   } else {
                     out.push_back(0xFF);
                     out.push_back(0xFF);
                   }
                   put_u16_be(out, u.property);
                   put(out, u.value);
                 },
                 [&](const RegistryClass::IdCounter& c) { put_u16_be(out, c.kind); },
             },
             c.v);
}

}  // namespace

const std::array<uint8_t, 117> REGISTRY_SUBSPACE = make_registry_subspace();

uint8_t registry_subspace(uint16_t kind) { return kind < REGISTRY_SUBSPACE.size() ? REGISTRY_SUBSPACE[kind] : 's'; }

ShortBytes ShortBytes::from(ByteView b) {
  ShortBytes s;
  s.len = static_cast<uint8_t>(std::min<std::size_t>(b.size(), 15));
  std::copy_n(b.begin(), s.len, s.bytes.begin());
  return s;
}

ShortBytes ShortBytes::from_term(const std::array<uint8_t, 16>& raw) {
  ShortBytes s;
  s.len = raw[0];
  std::copy(raw.begin() + 1, raw.end(), s.bytes.begin());
  return s;
}

uint8_t ValueClass::subspace(uint8_t collection) const {
  return std::visit(Overload{
                        [&](const Property& p) -> uint8_t { return p.field == 84 && collection == 1 ? 'n' : 'p'; },
                        [](const KeyedProperty&) -> uint8_t { return 'p'; },
                        [](const Acl&) -> uint8_t { return 'a'; },
                        [](const InMemory& m) -> uint8_t { return m.counter ? 'y' : 'm'; },
                        [](const TaskQueue&) -> uint8_t { return 'f'; },
                        [](const Blob&) -> uint8_t { return 'k'; },
                        [](const Registry& r) -> uint8_t { return registry_class_subspace(r); },
                        [](const Queue& q) -> uint8_t {
                          if (std::holds_alternative<QueueClass::Message>(q.v)) return 'e';
                          if (std::holds_alternative<QueueClass::Event>(q.v)) return 'q';
                          return 'u';
                        },
                        [](const Telemetry& t) -> uint8_t { return t.metric ? 'x' : 'o'; },
                        [](const SearchIndex&) -> uint8_t { return 'z'; },
                        [](const Any& a) -> uint8_t { return a.subspace; },
                        [](const ShareNotification&) -> uint8_t { return 'l'; },
                        [](const CollectionCounter&) -> uint8_t { return 'n'; },
                        [](const ChangeIdCounter&) -> uint8_t { return 'n'; },
                        [](const AccountQuota&) -> uint8_t { return 'n'; },
                        [](const TenantQuota&) -> uint8_t { return 'n'; },
                        [](const ReservedKindKey&) -> uint8_t { return 'g'; },
                    },
                    v);
}

std::size_t ValueClass::serialized_size() const {
  return std::visit(
      Overload{
          [](const Property&) -> std::size_t { return 11; },
          [](const KeyedProperty& k) -> std::size_t {
            if (const auto* s = std::get_if<ShortBytes>(&k.sub_key)) return 12 + s->view().size();
            return 19;
          },
          [](const Acl&) -> std::size_t { return 14; },
          [](const InMemory& m) -> std::size_t { return m.key.size(); },
          [](const TaskQueue&) -> std::size_t { return 17; },
          [](const Blob& b) -> std::size_t {
            return std::visit(Overload{
                                  [](const Blob::HashOnly&) -> std::size_t { return 32; },
                                  [](const Blob::HashWithId&) -> std::size_t { return 40; },
                                  [](const Blob::Document&) -> std::size_t { return 41; },
                                  [](const Blob::AccountWithId&) -> std::size_t { return 44; },
                              },
                              b.link);
          },
          [](const Registry& r) -> std::size_t {
            return std::visit(Overload{
                                  [](const RegistryClass::Object&) -> std::size_t { return 11; },
                                  [](const RegistryClass::Reference&) -> std::size_t { return 21; },
                                  [](const RegistryClass::Index& i) -> std::size_t { return 13 + i.value.size(); },
                                  [](const RegistryClass::IdMarker&) -> std::size_t { return 11; },
                                  [](const RegistryClass::Unique& u) -> std::size_t { return 5 + u.value.size(); },
                                  [](const RegistryClass::IdCounter&) -> std::size_t { return 3; },
                              },
                              r.v);
          },
          [](const Queue& q) -> std::size_t {
            if (const auto* quota = std::get_if<QueueClass::Quota>(&q.v)) return quota->key.size();
            return std::holds_alternative<QueueClass::Message>(q.v) ? 8 : 24;
          },
          [](const Telemetry&) -> std::size_t { return 9; },
          [](const SearchIndex& s) -> std::size_t {
            if (std::holds_alternative<ShortBytes>(s.term)) return 11 + term_len(s);
            if (std::holds_alternative<Bytes>(s.term)) return 9 + term_len(s);
            return 9;
          },
          [](const Any& a) -> std::size_t { return a.key.size(); },
          [](const ShareNotification&) -> std::size_t { return 13; },
          [](const CollectionCounter&) -> std::size_t { return 5; },
          [](const ChangeIdCounter&) -> std::size_t { return 4; },
          [](const AccountQuota&) -> std::size_t { return 5; },
          [](const TenantQuota&) -> std::size_t { return 5; },
          [](const ReservedKindKey&) -> std::size_t { return 7; },
      },
      v);
}

Bytes ValueKey::serialize_key(const ValueClass& cls, uint32_t account_id, uint8_t collection, uint32_t document_id) {
  Bytes out;
  out.reserve(cls.serialized_size() + 1);
  auto acd = [&] {
    put_u32_be(out, account_id);
    out.push_back(collection);
  };
  std::visit(Overload{
                 [&](const ValueClass::Property& p) {
                   acd();
                   out.push_back(p.field);
                   put_u32_be(out, document_id);
                 },
                 [&](const ValueClass::KeyedProperty& k) {
                   acd();
                   out.push_back(k.field);
                   if (const auto* n = std::get_if<uint64_t>(&k.sub_key)) {
                     put_u64_be(out, *n);
                   } else {
                     // The length byte as held: a hashed name longer than 15
                     // bytes keeps its own length (up to 255) in front of
                     // the 15 bytes that stand for it.
                     const ShortBytes& sub = std::get<ShortBytes>(k.sub_key);
                     out.push_back(sub.len);
                     put(out, sub.view());
                   }
                   put_u32_be(out, document_id);
                 },
                 [&](const ValueClass::Acl& a) {
                   put_u32_be(out, a.grantee_id);
                   acd();
                   put_u32_be(out, document_id);
                 },
                 [&](const ValueClass::InMemory& m) { put(out, m.key); },
                 [&](const ValueClass::TaskQueue& t) {
                   put_u64_be(out, t.due.value_or(0));
                   put_u64_be(out, t.task_id);
                 },
                 [&](const ValueClass::Blob& b) {
                   put(out, b.hash);
                   std::visit(Overload{
                                  [](const ValueClass::Blob::HashOnly&) {},
                                  [&](const ValueClass::Blob::HashWithId& h) { put_u64_be(out, h.id); },
                                  [&](const ValueClass::Blob::Document&) {
                                    acd();
                                    put_u32_be(out, document_id);
                                  },
                                  [&](const ValueClass::Blob::AccountWithId& a) {
                                    put_u32_be(out, account_id);
                                    put_u64_be(out, a.id);
                                  },
                              },
                              b.link);
                 },
                 [&](const RegistryClass& r) { registry_key(out, r); },
                 [&](const QueueClass& q) {
                   std::visit(Overload{
                                  [&](const QueueClass::Message& m) { put_u64_be(out, m.queue_id); },
                                  [&](const QueueClass::Event& e) {
                                    put_u64_be(out, e.due);
                                    put_u64_be(out, e.queue_id);
                                    put(out, e.queue_name);
                                  },
                                  [&](const QueueClass::Quota& q) {
                                    out.push_back(q.kind);
                                    put(out, q.key);
                                  },
                              },
                              q.v);
                 },
                 [&](const ValueClass::Telemetry& t) { put_u64_be(out, t.id); },
                 [&](const SearchIndexClass& s) { search_index_key(out, s); },
                 [&](const ValueClass::Any& a) { put(out, a.key); },
                 [&](const ValueClass::ShareNotification& s) {
                   put_u32_be(out, s.account_id);
                   out.push_back(9);
                   put_u64_be(out, s.notification_id);
                 },
                 [&](const ValueClass::CollectionCounter&) { acd(); },
                 [&](const ValueClass::ChangeIdCounter&) { put_u32_be(out, account_id); },
                 [&](const ValueClass::AccountQuota&) {
                   put_u32_be(out, account_id);
                   out.push_back(0xFF);
                 },
                 [&](const ValueClass::TenantQuota& t) {
                   put_u32_be(out, t.tenant_id);
                   out.push_back(0xFE);
                 },
                 [&](const ValueClass::ReservedKindKey& r) {
                   out.insert(out.end(), 4, 0xFF);
                   put_u16_be(out, r.kind);
                 },
             },
             cls.v);
  return out;
}

}  // namespace v016::store
