// Operation: one step of a write batch, applied by the back end in order.
// Selectors (AccountId, Collection, DocumentId) set the coordinates of the
// value keys that follow; AssertValue, Value, Index and Log act on them.
//
//   Index key (subspace 'i') := account:u32be collection:u8 field:u8 key
//                               document:u32be
//   Log key (subspace 'l')   := ChangeLogKey(current change id, account,
//                               the operation's collection)
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <type_traits>
#include <variant>

#include "v016/store/assert_value.h"
#include "v016/store/bytes.h"
#include "v016/store/committed_ids.h"
#include "v016/store/value_class.h"

namespace v016::store {

// What a merge function decides for its key.
struct MergeResult {
  enum class Kind : uint8_t { Update, Skip, Delete };
  Kind kind = Kind::Skip;
  Bytes bytes;  // Update

  static MergeResult update(Bytes b) { return {Kind::Update, std::move(b)}; }
  static MergeResult skip() { return {Kind::Skip, {}}; }
  static MergeResult remove() { return {Kind::Delete, {}}; }
};

// Called at write time with the current change id (if any) and the ids
// assigned so far in the chunk; its bytes are stored, its error fails the
// write. The function holds its own input.
using SetAtCommitFn = std::function<Result<Bytes>(std::optional<uint64_t> change_id, const CommittedIds& ids)>;
// Called at write time with the ids assigned so far and the current value
// (none when absent); its result decides what is stored.
using MergeFn = std::function<Result<MergeResult>(const CommittedIds& ids, std::optional<ByteView> current)>;

struct ValueChange {
  struct Set {
    Bytes value;  // for keys of the bitmap subspace 'b' only the key is stored
  };
  struct SetAtCommit {
    SetAtCommitFn fn;
  };
  struct Merge {
    MergeFn fn;
  };
  struct AddCounter {
    int64_t amount;
  };
  struct AddAndGetCounter {
    int64_t amount;  // the new value is appended to the chunk's assigned ids
  };
  struct Delete {};
  std::variant<Set, SetAtCommit, Merge, AddCounter, AddAndGetCounter, Delete> v;

  template <class T>
    requires std::is_constructible_v<decltype(v), T>
  ValueChange(T x) : v(std::move(x)) {}  // NOLINT
};

struct Operation {
  struct AccountId {
    uint32_t account_id;
  };
  struct Collection {
    uint8_t collection;
  };
  struct DocumentId {
    uint32_t document_id;
  };
  struct AssertValue {
    ValueClass cls;
    store::AssertValue condition;
  };
  struct Value {
    ValueClass cls;
    ValueChange change;
  };
  struct Index {
    uint8_t field;
    Bytes key;
    bool set;
  };
  struct Log {
    uint8_t collection;
    Bytes value;
  };
  std::variant<AccountId, Collection, DocumentId, AssertValue, Value, Index, Log> v;

  template <class T>
    requires std::is_constructible_v<decltype(v), T>
  Operation(T x) : v(std::move(x)) {}  // NOLINT
};

// The key of an Index operation.
Bytes index_key(uint32_t account_id, uint8_t collection, uint8_t field, ByteView key, uint32_t document_id);

}  // namespace v016::store
