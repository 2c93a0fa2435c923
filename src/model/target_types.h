// The values that model::Target operations take and answer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/collection.h"
#include "model/log_kind.h"

namespace model {

// What inspect() finds in the target.
struct TargetState {
  enum class Kind : uint8_t { Empty = 0, Initialized = 1, Foreign = 2 };
  Kind kind = Kind::Empty;
  // Initialized only: the schema version this tool wrote.
  uint32_t schema_version = 0;

  static TargetState empty() { return {Kind::Empty, 0}; }
  static TargetState initialized(uint32_t v) { return {Kind::Initialized, v}; }
  static TargetState foreign() { return {Kind::Foreign, 0}; }
  // "Empty", "Initialized" or "Foreign".
  std::string_view name() const;
  friend bool operator==(const TargetState&, const TargetState&) = default;
};

// Account data outside the target's own store, in a service another
// deployment may share.
struct SharedDeletion {
  enum class Kind : uint8_t { SearchIndex = 0, BlobStore = 1 };
  Kind kind = Kind::SearchIndex;
  uint32_t account_id = 0;
  std::string text;

  // "search index" or "blob store".
  static std::string_view kind_name(Kind k);
  // "{kind name} of account {account id}: {text}".
  std::string display() const;
  friend bool operator==(const SharedDeletion&, const SharedDeletion&) = default;
};

// The saved change-log positions of an account, per log kind.
using LogPositions = std::vector<std::pair<LogKind, uint64_t>>;

}  // namespace model
