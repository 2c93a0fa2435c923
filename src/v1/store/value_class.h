// The value classes of a version 1 store: what a key is about, and so which
// subspace it lands in and how its bytes are laid out (value_class.cc).
//
// A `ValueClass` names a key without the account, collection and document it
// belongs to; `ValueKey` (value_key.h) adds those three numbers. Most classes
// use only some of them. Every class is a plain value: copying duplicates its
// owned byte strings, and two classes are equal when they are the same
// variant with equal fields.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "v1/store/bytes.h"

namespace v1::store {

// --- 0, 1: per-document properties -------------------------------------------
struct Property {
  uint8_t field = 0;
  friend bool operator==(const Property&, const Property&) = default;
};
struct AuxProperty {
  uint8_t field = 0;
  friend bool operator==(const AuxProperty&, const AuxProperty&) = default;
};

// --- 2: value indexes ----------------------------------------------------------
struct ValueIndex {
  uint8_t field = 0;
  // Either a 64-bit number or 16 raw bytes.
  std::variant<uint64_t, std::array<uint8_t, 16>> value = uint64_t{0};
  friend bool operator==(const ValueIndex&, const ValueIndex&) = default;
};

// --- 3, 4 ----------------------------------------------------------------------
struct DocumentCounter {
  friend bool operator==(const DocumentCounter&, const DocumentCounter&) = default;
};
struct AccessGrant {
  uint32_t grantee = 0;
  friend bool operator==(const AccessGrant&, const AccessGrant&) = default;
};

// --- 5: the task queue -----------------------------------------------------------
// The id of a task, resolved against the key's account and document ids
// (task_id.h).
struct TaskId {
  enum class Kind : uint8_t { Explicit, Document, Hashed };
  Kind kind = Kind::Explicit;
  uint64_t id = 0;    // Explicit
  uint32_t seed = 0;  // Hashed

  static TaskId explicit_id(uint64_t id) { return {Kind::Explicit, id, 0}; }
  static TaskId document() { return {Kind::Document, 0, 0}; }
  static TaskId hashed(uint32_t seed) { return {Kind::Hashed, 0, seed}; }
  friend bool operator==(const TaskId&, const TaskId&) = default;
};

struct TaskQueueClass {
  enum class Form : uint8_t { Task, Due };
  Form form = Form::Task;
  TaskId id;
  uint8_t kind = 0;  // Due only: the task kind's ordinal
  uint64_t due = 0;  // Due only
  friend bool operator==(const TaskQueueClass&, const TaskQueueClass&) = default;
};

// --- 6: blob links -------------------------------------------------------------
using BlobHash = std::array<uint8_t, 32>;

struct BlobLink {
  enum class Target : uint8_t { None, Id, Document, AccountId };
  BlobHash hash{};
  Target target = Target::None;
  uint64_t id = 0;  // Id and AccountId
  friend bool operator==(const BlobLink&, const BlobLink&) = default;
};

// --- 7: registry records -----------------------------------------------------------
struct RegistryObject {
  uint16_t object_type = 0;
  uint64_t id = 0;
  friend bool operator==(const RegistryObject&, const RegistryObject&) = default;
};
struct RegistryLink {
  uint16_t to_type = 0;
  uint64_t to_id = 0;
  uint16_t from_type = 0;
  uint64_t from_id = 0;
  friend bool operator==(const RegistryLink&, const RegistryLink&) = default;
};
struct RegistryIndex {
  uint16_t object_type = 0;
  uint16_t property = 0;
  Bytes value;
  uint64_t id = 0;
  friend bool operator==(const RegistryIndex&, const RegistryIndex&) = default;
};
struct RegistryPresence {
  uint16_t object_type = 0;
  uint64_t id = 0;
  friend bool operator==(const RegistryPresence&, const RegistryPresence&) = default;
};
struct RegistryUnique {
  std::optional<uint16_t> object_type;
  uint16_t property = 0;
  Bytes value;
  friend bool operator==(const RegistryUnique&, const RegistryUnique&) = default;
};
struct RegistryIdCounter {
  uint16_t object_type = 0;
  friend bool operator==(const RegistryIdCounter&, const RegistryIdCounter&) = default;
};
using RegistryClass = std::variant<RegistryObject, RegistryLink, RegistryIndex, RegistryPresence,
                                   RegistryUnique, RegistryIdCounter>;

// --- 8: the message queue ----------------------------------------------------------
struct QueueMessage {
  uint64_t queue_id = 0;
  friend bool operator==(const QueueMessage&, const QueueMessage&) = default;
};
struct QueueEvent {
  std::array<uint8_t, 8> queue_name{};
  uint64_t due = 0;
  uint64_t queue_id = 0;
  friend bool operator==(const QueueEvent&, const QueueEvent&) = default;
};
struct QueueEventTail {
  uint32_t tenant_id = 0;
  uint64_t queue_id = 0;
  friend bool operator==(const QueueEventTail&, const QueueEventTail&) = default;
};
struct QueueQuotaCount {
  std::array<uint8_t, 16> key{};
  friend bool operator==(const QueueQuotaCount&, const QueueQuotaCount&) = default;
};
struct QueueQuotaSize {
  std::array<uint8_t, 16> key{};
  friend bool operator==(const QueueQuotaSize&, const QueueQuotaSize&) = default;
};
using QueueClass =
    std::variant<QueueMessage, QueueEvent, QueueEventTail, QueueQuotaCount, QueueQuotaSize>;

// --- 9: telemetry ----------------------------------------------------------------
struct Telemetry {
  enum class Kind : uint8_t { Span, Metric };
  Kind kind = Kind::Span;
  uint64_t id = 0;
  friend bool operator==(const Telemetry&, const Telemetry&) = default;
};

// --- 10: the store-kept search index ---------------------------------------------------
// 0 email, 1 calendar, 2 contacts, 3 files, 4 tracing. 5 is never a valid index.
enum class SearchIndex : uint8_t { Email = 0, Calendar = 1, Contacts = 2, Files = 3, Tracing = 4 };

// An inline term of at most 16 bytes; longer input keeps its first 16.
struct SearchTerm {
  std::array<uint8_t, 16> bytes{};
  uint8_t len = 0;
  static SearchTerm of(ByteView term);
  ByteView view() const { return {bytes.data(), len}; }
  friend bool operator==(const SearchTerm&, const SearchTerm&) = default;
};

struct SearchTermKey {
  SearchIndex index{};
  uint32_t account_id = 0;
  uint8_t field = 0;
  SearchTerm term;
  uint16_t tail = 0;
  friend bool operator==(const SearchTermKey&, const SearchTermKey&) = default;
};
struct SearchAccountEntry {
  SearchIndex index{};
  uint32_t account_id = 0;
  uint32_t number = 0;
  friend bool operator==(const SearchAccountEntry&, const SearchAccountEntry&) = default;
};
struct SearchGlobalTerm {
  SearchIndex index{};
  uint8_t field = 0;
  SearchTerm term;
  uint16_t tail = 0;
  friend bool operator==(const SearchGlobalTerm&, const SearchGlobalTerm&) = default;
};
struct SearchGlobalEntry {
  SearchIndex index{};
  uint64_t id = 0;
  friend bool operator==(const SearchGlobalEntry&, const SearchGlobalEntry&) = default;
};
struct SearchIndexNumber {
  SearchIndex index{};
  uint16_t number = 0;
  friend bool operator==(const SearchIndexNumber&, const SearchIndexNumber&) = default;
};
struct SearchDocument {
  SearchIndex index{};
  uint32_t account_id = 0;
  std::optional<uint32_t> document_id;  // absent: the key's document id
  uint64_t number = 0;
  friend bool operator==(const SearchDocument&, const SearchDocument&) = default;
};
struct SearchMarkerA {
  SearchIndex index{};
  uint32_t account_id = 0;
  friend bool operator==(const SearchMarkerA&, const SearchMarkerA&) = default;
};
struct SearchMarkerB {
  SearchIndex index{};
  uint32_t account_id = 0;
  friend bool operator==(const SearchMarkerB&, const SearchMarkerB&) = default;
};
using SearchClass =
    std::variant<SearchTermKey, SearchAccountEntry, SearchGlobalTerm, SearchGlobalEntry,
                 SearchIndexNumber, SearchDocument, SearchMarkerA, SearchMarkerB>;

// The key range of every Term and AccountEntry key of one account in one
// index (subspaces 'z' and 'm'). REQUIRES: a valid index (0 to 4).
struct KeyRange {
  Bytes from;
  Bytes to;
};
KeyRange search_account_range(SearchIndex index, uint32_t account_id);

// --- 11: raw keys ------------------------------------------------------------------
struct Raw {
  Bytes key;
  uint8_t subspace = 't';
  friend bool operator==(const Raw&, const Raw&) = default;
};

// --- 12 to 18 ------------------------------------------------------------------------
struct ShareNotification {
  uint32_t account_id = 0;
  uint64_t change_id = 0;
  friend bool operator==(const ShareNotification&, const ShareNotification&) = default;
};
struct CollectionCounter {
  friend bool operator==(const CollectionCounter&, const CollectionCounter&) = default;
};
struct AccountCounter {
  uint8_t collection = 0;
  friend bool operator==(const AccountCounter&, const AccountCounter&) = default;
};
struct QuotaUsed {
  friend bool operator==(const QuotaUsed&, const QuotaUsed&) = default;
};
struct UsageByKind {
  uint8_t kind = 0;
  friend bool operator==(const UsageByKind&, const UsageByKind&) = default;
};
struct TenantQuotaUsed {
  uint32_t tenant_id = 0;
  friend bool operator==(const TenantQuotaUsed&, const TenantQuotaUsed&) = default;
};
struct NodeLease {
  uint16_t node_id = 0;
  friend bool operator==(const NodeLease&, const NodeLease&) = default;
};

// --- 19: per-account index entries under pseudo-collection 14 -------------------------
struct AccountIndexClass {
  enum class Form : uint8_t { ByDocument, ByNumberDocument, ByCollectionNumber, ByNumberCollection };
  Form form = Form::ByDocument;
  uint32_t number = 0;  // every form but ByDocument
  friend bool operator==(const AccountIndexClass&, const AccountIndexClass&) = default;
};

// The twenty classes, in their fixed order.
using ValueClassVariant =
    std::variant<Property, AuxProperty, ValueIndex, DocumentCounter, AccessGrant, TaskQueueClass,
                 BlobLink, RegistryClass, QueueClass, Telemetry, SearchClass, Raw, ShareNotification,
                 CollectionCounter, AccountCounter, QuotaUsed, UsageByKind, TenantQuotaUsed,
                 NodeLease, AccountIndexClass>;

class ValueClass {
 public:
  ValueClass() = default;
  template <class T>
    requires std::is_constructible_v<ValueClassVariant, T&&>
  ValueClass(T&& v) : v_(std::forward<T>(v)) {}  // NOLINT: implicit by design

  const ValueClassVariant& variant() const { return v_; }
  std::size_t index() const { return v_.index(); }
  template <class T>
  const T* get_if() const {
    return std::get_if<T>(&v_);
  }

  // The subspace letter of the class.
  uint8_t subspace() const;
  // The exact number of key bytes, without the subspace letter.
  std::size_t serialized_size() const;

  friend bool operator==(const ValueClass&, const ValueClass&) = default;

 private:
  ValueClassVariant v_;
};

}  // namespace v1::store
