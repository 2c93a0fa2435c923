// The operations of a version 1 write batch (write_batch.h). Operations that
// name a value class address the key formed from it and the batch's current
// account, collection and document, set by the selector operations before.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "v1/store/assert_value.h"
#include "v1/store/assigned_ids.h"
#include "v1/store/bytes.h"
#include "v1/store/change_set.h"
#include "v1/store/document_ref.h"
#include "v1/store/store_error.h"
#include "v1/store/value_class.h"

namespace v1::store {

// A value whose bytes exist only at commit.
class CommitValue {
 public:
  struct Output {
    Bytes bytes;
    std::optional<uint32_t> reported;
  };
  virtual ~CommitValue() = default;
  virtual Result<Output> serialize_at_commit(const AssignedIds& ids) const = 0;
  virtual std::size_t size_hint() const = 0;
};

// What a merge function answers: store new bytes, keep the key, delete it.
struct MergeResult {
  enum class Action : uint8_t { Set, Keep, Delete };
  Action action = Action::Keep;
  Bytes bytes;
  static MergeResult set(Bytes b) { return {Action::Set, std::move(b)}; }
  static MergeResult keep() { return {Action::Keep, {}}; }
  static MergeResult remove() { return {Action::Delete, {}}; }
};
using MergeFn = std::function<Result<MergeResult>(std::optional<ByteView> current, const AssignedIds& ids)>;

struct OpSet {
  Bytes bytes;
};
struct OpSetPatched {
  Bytes bytes;
  std::vector<Patch> patches;
};
struct OpSetAtCommit {
  std::shared_ptr<const CommitValue> value;
};
struct OpMerge {
  MergeFn fn;
};
struct OpAdd {
  int64_t delta = 0;
};
struct OpAddAndGet {
  int64_t delta = 0;
};
struct OpClear {};
using ValueOp = std::variant<OpSet, OpSetPatched, OpSetAtCommit, OpMerge, OpAdd, OpAddAndGet, OpClear>;

// --- operations -------------------------------------------------------------------
struct OpAccountId {
  uint32_t account_id = 0;
};
struct OpCollection {
  uint8_t collection = 0;
};
struct OpDocumentId {
  DocumentRef document;
};
struct OpAssertValue {
  ValueClass value_class;
  AssertValue assertion;
};
struct OpValue {
  ValueClass value_class;
  ValueOp op;
};
struct OpIndex {
  uint8_t field = 0;
  Bytes value;
  bool set = true;
};
// A change-log entry: kind 0 a collection's change set, 1 a named list (the
// collection byte is the list type), 2 a container's change set. The value
// is finished bytes, or a change set with placeholders that the commit
// encodes once the ids are known.
struct OpLog {
  uint8_t kind = 0;
  uint8_t collection = 0;
  uint32_t container_id = 0;
  std::variant<Bytes, std::shared_ptr<const ChangeSet>> value;
};
struct OpDeleteRange {
  uint8_t subspace = 0;
  Bytes from;
  Bytes to;
};

using Operation = std::variant<OpAccountId, OpCollection, OpDocumentId, OpAssertValue, OpValue, OpIndex,
                               OpLog, OpDeleteRange>;

// The change-log collection whose change id a change-log entry of `kind` and
// `collection` uses: collection 1 shares collection 0's; list types 252, 253,
// 254, 255 use 2, 3, 4, 0.
uint8_t log_entry_change_collection(uint8_t kind, uint8_t collection);

// The change-log collection of a selected (object) collection: 0, 1, 2 -> 0;
// 3 -> 5; 4 -> 6; 5 -> 7; 8, 9 -> 2; 10, 11 -> 3; 12 -> 4; 13 -> 8; else 10.
uint8_t change_log_collection(uint8_t collection);

}  // namespace v1::store
