// ValueClass: the key class of a version 0.16 record. It decides the
// record's subspace (one lower-case letter naming the table, column family or
// ordered map that holds it) and the byte layout of its key. ValueKey adds
// the three document coordinates (account, collection, document) that some
// classes embed. Every number inside a key is big-endian, so the bytewise
// order of keys is the numeric order of their fields.
//
// Key layouts (A account 4, C collection 1, D document 4; all big-endian):
//   Property            A C field:u8 D
//   KeyedProperty       A C field:u8 number:u64 D  |  A C field:u8 len:u8 bytes[min(len,15)] D
//   Acl                 grantee:u32 A C D
//   InMemory, Any       key bytes unchanged
//   TaskQueue           due:u64 (0 when absent) task_id:u64
//   Blob                hash[32] [id:u64 | A C D | A id:u64]
//   Registry Object     kind:u16 id:u64
//   Registry Reference  target_kind:u16 target_id:u64 kind:u16 id:u64
//   Registry Index      kind:u16 property:u16 value id:u64
//   Registry IdMarker   FF FF kind:u16 id:u64
//   Registry Unique     (kind:u16 | FF FF) property:u16 value
//   Registry IdCounter  kind:u16
//   Queue               Message queue_id:u64 | Event due:u64 queue_id:u64 name[8]
//                       | Quota kind:u8 key
//   Telemetry           id:u64
//   SearchIndex         see search_index_key in value_class.cc
//   ShareNotification   account:u32 09 notification_id:u64
//   CollectionCounter   A C          ChangeIdCounter  A
//   AccountQuota        A FF         TenantQuota      tenant:u32 FE
//   ReservedKindKey     FF FF FF FF kind:u16
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <variant>

#include "v016/store/bytes.h"

namespace v016::store {

// Up to 15 bytes kept inside a class with their length byte (a short
// property sub-key, a short search term). The length byte may exceed 15 (a
// hashed text longer than 15 bytes keeps its length, capped at 255); it then
// stands for the 15 bytes held. A keyed property's key writes the length
// byte as held, then min(len, 15) bytes.
struct ShortBytes {
  uint8_t len = 0;
  std::array<uint8_t, 15> bytes{};

  // REQUIRES: b.size() <= 15 (longer input is cut at 15 bytes).
  static ShortBytes from(ByteView b);
  // The 16 bytes of an archived short term: the length byte, then the bytes.
  static ShortBytes from_term(const std::array<uint8_t, 16>& raw);
  ByteView view() const { return ByteView(bytes.data(), len < 15 ? len : 15); }
  friend bool operator==(const ShortBytes&, const ShortBytes&) = default;
};

struct RegistryClass {
  struct Object {
    uint16_t kind;
    uint64_t id;
  };
  struct Reference {
    uint16_t kind;
    uint64_t id;
    uint16_t target_kind;
    uint64_t target_id;
  };
  struct Index {
    uint16_t kind;
    uint16_t property;
    Bytes value;
    uint64_t id;
  };
  struct IdMarker {
    uint16_t kind;
    uint64_t id;
  };
  struct Unique {
    bool per_kind;
    uint16_t kind;
    uint16_t property;
    Bytes value;
  };
  struct IdCounter {
    uint16_t kind;
  };
  std::variant<Object, Reference, Index, IdMarker, Unique, IdCounter> v;

  template <class T>
    requires std::is_constructible_v<decltype(v), T>
  RegistryClass(T x) : v(std::move(x)) {}  // NOLINT: each variant converts implicitly
};

struct QueueClass {
  struct Message {
    uint64_t queue_id;
  };
  struct Event {
    uint64_t due;
    uint64_t queue_id;
    std::array<uint8_t, 8> queue_name;
  };
  struct Quota {
    uint8_t kind;  // 0 or 1
    Bytes key;
  };
  std::variant<Message, Event, Quota> v;

  template <class T>
    requires std::is_constructible_v<decltype(v), T>
  QueueClass(T x) : v(std::move(x)) {}  // NOLINT
};

struct SearchIndexClass {
  struct Document {
    uint32_t account_id;
    uint32_t document_id;
  };
  struct Global {
    uint64_t id;
  };
  struct NoTerm {};
  using Target = std::variant<Document, Global>;
  uint8_t index = 0;  // 0 to 4
  std::variant<ShortBytes, Bytes, NoTerm> term;  // Short, Long, None
  uint8_t field = 0;                             // not written without a term
  Target target;
};

struct ValueClass {
  struct Property {
    uint8_t field;
  };
  struct KeyedProperty {
    uint8_t field;
    std::variant<uint64_t, ShortBytes> sub_key;
  };
  struct Acl {
    uint32_t grantee_id;
  };
  struct InMemory {
    bool counter;
    Bytes key;
  };
  struct TaskQueue {
    std::optional<uint64_t> due;
    uint64_t task_id;
  };
  struct Blob {
    struct HashOnly {};
    struct HashWithId {
      uint64_t id;
    };
    struct Document {};
    struct AccountWithId {
      uint64_t id;
    };
    std::array<uint8_t, 32> hash;
    std::variant<HashOnly, HashWithId, Document, AccountWithId> link;
  };
  using Registry = RegistryClass;
  using Queue = QueueClass;
  struct Telemetry {
    bool metric;
    uint64_t id;
  };
  using SearchIndex = SearchIndexClass;
  struct Any {
    uint8_t subspace;
    Bytes key;
  };
  struct ShareNotification {
    uint64_t notification_id;
    uint32_t account_id;
  };
  struct CollectionCounter {};
  struct ChangeIdCounter {};
  struct AccountQuota {};
  struct TenantQuota {
    uint32_t tenant_id;
  };
  struct ReservedKindKey {
    uint16_t kind;
  };

  // The 17 variants in their declared order.
  using Variant = std::variant<Property, KeyedProperty, Acl, InMemory, TaskQueue, Blob, Registry, Queue, Telemetry,
                               SearchIndex, Any, ShareNotification, CollectionCounter, ChangeIdCounter, AccountQuota,
                               TenantQuota, ReservedKindKey>;
  Variant v;

  // Any variant, and the variants of Registry and Queue directly.
  template <class T>
    requires std::is_constructible_v<Variant, T>
  ValueClass(T x) : v(std::move(x)) {}  // NOLINT: each variant converts implicitly

  // The subspace letter; `collection` matters only for Property.
  uint8_t subspace(uint8_t collection) const;
  // The size estimate writers reserve (plus one) and batches count; not
  // always the exact key length.
  std::size_t serialized_size() const;
  // A deep copy (byte strings included).
  ValueClass clone() const { return *this; }
};

// The full address of a record. Classes that do not embed a coordinate
// ignore it; callers pass 0 there.
struct ValueKey {
  uint32_t account_id = 0;
  uint8_t collection = 0;
  uint32_t document_id = 0;
  ValueClass cls;

  uint8_t subspace() const { return cls.subspace(collection); }
  Bytes serialize() const { return serialize_key(cls, account_id, collection, document_id); }

  // The key bytes (never with the subspace letter). Cannot fail.
  static Bytes serialize_key(const ValueClass& cls, uint32_t account_id, uint8_t collection, uint32_t document_id);
};

// A key given directly as a subspace letter and key bytes.
struct RawKey {
  uint8_t subspace;
  Bytes key;
};

// The subspace letter of the records of each registry kind (indexed by the
// kind number; numbers beyond the table belong to 's').
extern const std::array<uint8_t, 117> REGISTRY_SUBSPACE;
uint8_t registry_subspace(uint16_t kind);

}  // namespace v016::store
