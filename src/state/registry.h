// Keys and rows of the registry object records.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "state/content_hash.h"
#include "state/enums.h"

namespace state {

// One settings object: its kind name and id; no id for a singleton. Stored
// as (object, id or 0, singleton 1 when the id is absent).
struct RegistryKey {
  std::string object;
  std::optional<uint64_t> id;

  // "{object}/{id}", or the bare kind name for a singleton.
  std::string display() const;

  friend bool operator==(const RegistryKey&, const RegistryKey&) = default;
  friend auto operator<=>(const RegistryKey&, const RegistryKey&) = default;
};

struct RegistryUpsert {
  RegistryKey key;
  ContentHash source_hash{};
  std::optional<ContentHash> target_hash;
  std::optional<ContentHash> stored_hash;
  // The object's JSON as read from the source; stored zstd-compressed.
  std::vector<uint8_t> source_json;
  RegistryStatus status = RegistryStatus::Ok;
};

struct RegistryRow {
  RegistryKey key;
  ContentHash source_hash{};
  std::optional<ContentHash> target_hash;
  RegistryStatus status = RegistryStatus::Ok;
  std::optional<ContentHash> stored_hash;

  friend bool operator==(const RegistryRow&, const RegistryRow&) = default;
};

}  // namespace state
