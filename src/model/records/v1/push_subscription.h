// The push subscriptions of a version 1 account (principal property 44) as
// the source hands them on in model::AccountPointers::push_subscriptions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace model::records::v1 {

// An e-mail push setting in the model's form: the property names ("id" ...
// "headers", or "header:" name [form suffix] [":all"]) and the urgency's
// name ("very-low", "low", "normal", "high"). A stored setting that holds key
// items has no such form; the source leaves it out.
struct EmailPushSetting {
  uint32_t account_id = 0;
  std::vector<std::string> properties;
  std::string urgency;
  friend bool operator==(const EmailPushSetting&, const EmailPushSetting&) = default;
};

// One push subscription; `types` names the set data type bits in ascending
// byte order, an empty name for each set bit above 22.
struct PushSubscription {
  uint32_t id = 0;
  std::string first_text;
  std::string second_text;
  uint64_t number = 0;
  std::string third_text;
  uint8_t flag = 0;
  std::vector<std::string> types;
  std::optional<std::pair<std::vector<uint8_t>, std::vector<uint8_t>>> key_pair;
  std::vector<EmailPushSetting> email_settings;
  friend bool operator==(const PushSubscription&, const PushSubscription&) = default;
};

}  // namespace model::records::v1
