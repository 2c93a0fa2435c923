// The changes of one account in one collection (or container) within a write
// batch, and the change-log values they become (change_set.cc).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "v1/store/assigned_ids.h"
#include "v1/store/bytes.h"
#include "v1/store/document_ref.h"
#include "v1/utils/map/id_set.h"

namespace v1::store {

// The parts of an id that is not known before commit.
struct ChangeRef {
  DocumentRef document;
  std::optional<DocumentRef> second;
  friend bool operator==(const ChangeRef&, const ChangeRef&) = default;
};

// Ids of 0xFFFFFFFF00000000 and above are placeholders: the low 32 bits index
// `refs`.
inline constexpr uint64_t kPlaceholderBase = 0xFFFFFFFF00000000ull;

struct ChangeSet {
  using IdSet = utils::map::IdSet;
  enum Set : uint8_t {
    kInserted = 0,
    kUpdated,
    kTouched,
    kDeleted,
    kPairInserted,
    kPairUpdated,
    kPairDeleted,
  };
  std::vector<ChangeRef> refs;
  std::array<IdSet, 7> sets;  // flag bit of set i is 1 << i
  struct Extension {
    IdSet first;
    IdSet second;
  };
  std::optional<Extension> extension;

  IdSet& operator[](Set s) { return sets[s]; }
  const IdSet& operator[](Set s) const { return sets[s]; }
  bool has_placeholders() const { return !refs.empty(); }

  // The id of a change: literal when every part is, else a placeholder of
  // the (shared) ChangeRef entry.
  uint64_t id_of(DocumentRef document, std::optional<DocumentRef> second);
};

// Writes the change-log value of `set`. `wide` writes pair ids as two
// numbers each. `ids` resolves placeholders (absent before commit).
void serialize_change_set(const ChangeSet& set, bool wide, const AssignedIds* ids, Bytes& out);

// An item of a named list: a name, an id, or an absent value.
using NamedItem = std::variant<std::monostate, Bytes, uint64_t>;

// Names: front-coded against the previous name. Ids: sorted, de-duplicated,
// grouped by their high 32 bits.
Bytes serialize_named_list(const std::vector<NamedItem>& items, bool names);

}  // namespace v1::store
