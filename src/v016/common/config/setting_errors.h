// The settings error list: problems found while building settings objects.
// A problem never stops the build; the setting falls back to its default
// or the object is left out, and the problem is kept here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace v016::common::config {

struct PropertyError {
  std::string message;
  std::uint16_t property = 0;
  friend bool operator==(const PropertyError&, const PropertyError&) = default;
};

struct SettingError {
  std::uint64_t object_id = 0;
  std::uint16_t object_kind = 0;
  // Problems of single properties, or one message for the whole object.
  std::vector<PropertyError> properties;
  std::optional<std::string> object_message;
  friend bool operator==(const SettingError&, const SettingError&) = default;
};

struct SettingErrors {
  std::vector<SettingError> entries;

  void add_property(std::uint64_t id, std::uint16_t kind, std::string message, std::uint16_t property) {
    entries.push_back({id, kind, {{std::move(message), property}}, std::nullopt});
  }
  void add_object(std::uint64_t id, std::uint16_t kind, std::string message) {
    entries.push_back({id, kind, {}, std::move(message)});
  }
};

}  // namespace v016::common::config
