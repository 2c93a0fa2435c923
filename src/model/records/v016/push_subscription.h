// The push subscriptions of a version 0.16 account (principal property 44)
// as the source hands them on in model::AccountPointers::push_subscriptions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace model::records::v016 {

// An e-mail notification entry in the model's form; its filter is always
// absent.
struct PushEmailEntry {
  std::vector<std::string> properties;
  std::string urgency;
  uint32_t number = 0;
  friend bool operator==(const PushEmailEntry&, const PushEmailEntry&) = default;
};

// One push subscription, carried over field for field; `types` holds the
// names of the data types its bits select, sorted by their bytes.
struct PushSubscription {
  uint32_t number = 0;
  std::string first_text;
  std::string second_text;
  uint64_t wide_number = 0;
  std::string third_text;
  bool flag = false;
  std::vector<std::string> types;
  std::optional<std::pair<std::vector<uint8_t>, std::vector<uint8_t>>> key_pair;
  std::vector<PushEmailEntry> email_entries;
  friend bool operator==(const PushSubscription&, const PushSubscription&) = default;
};

}  // namespace model::records::v016
