// Reducing a version 1 store to what it holds: nothing, the schema version
// this tool records, or data nobody explained. One point read of the schema
// version key ('u', 00), then at most 24 one-key scans in the order
// "abcdefghijklnopqrstvwxzmyu" without 'z' and 'm' (the search index keeps
// keys there that never count as data).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "model/result.h"
#include "v1/store/store.h"

namespace target_v1::store_stage {

inline constexpr std::string_view kSubspaceOrder = "abcdefghijklnopqrstvwxzmyu";

struct StoreStage {
  enum class Kind : uint8_t { Empty = 0, SchemaVersion = 1, HoldsData = 2 };
  Kind kind = Kind::Empty;
  uint32_t schema_version = 0;  // SchemaVersion only

  static StoreStage empty() { return {Kind::Empty, 0}; }
  static StoreStage version(uint32_t v) { return {Kind::SchemaVersion, v}; }
  static StoreStage holds() { return {Kind::HoldsData, 0}; }
  friend bool operator==(const StoreStage&, const StoreStage&) = default;
};

// Whether the subspace holds at least one key: a keys-only scan from the
// empty key to 512 bytes of FF, limited to one entry.
model::Result<bool> subspace_has_keys(const v1::store::Store& store, uint8_t subspace);

// The stage of the whole store.
model::Result<StoreStage> holds_data(const v1::store::Store& store);

// The stage restricted to the subspace tables that exist: with `tables`
// the schema version key is read only when 'u' is among them and only the
// listed letters are scanned; without, as holds_data.
model::Result<StoreStage> holds_data_in(const v1::store::Store& store, const std::optional<std::string_view>& tables);

}  // namespace target_v1::store_stage
