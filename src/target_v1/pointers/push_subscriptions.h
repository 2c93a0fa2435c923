// An account's push subscriptions in their version 1 form: the conversion
// of the model's subscriptions (data type names to the v1 type bits, e-mail
// push settings to parsed properties and an urgency), and the archive they
// are stored as under principal property 44.
//
//   root          := subscriptions:list<Subscription>
//   Subscription  := 70 bytes: id:u32 first:text(8) second:text(8) number:u64
//                    third:text(8) flag:u8 types:u64 has_keys:u8
//                    key1:bytes(8) key2:bytes(8) settings:list<Setting>
//   Setting       := 21 bytes: account_id:u32 properties:list<Property>
//                    keys:list<KeyItem> urgency:u8
//   Property      := 11 bytes: tag:u8 form:u8 name:text(8) all:u8
//                    tag 0..25 a named property (form 0, name all zero, all 0),
//                    tag 26 a header property
//
// Order: per subscription its out-of-line texts (first, second, third), its
// key bytes, then per setting the header names, the property records and
// the key items, then its setting records; then every subscription record;
// the root last. This conversion never produces key items.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "model/records/common.h"
#include "model/records/v016/push_subscription.h"
#include "model/report_item.h"
#include "v1/store/store_error.h"
#include "v1/types/email_property.h"

namespace target_v1::pointers {

struct EmailPushSetting {
  uint32_t account_id = 0;
  std::vector<v1::types::EmailPushProperty> properties;
  uint8_t urgency = 0;  // 0 very-low, 1 low, 2 normal, 3 high
  friend bool operator==(const EmailPushSetting&, const EmailPushSetting&) = default;
};

struct PushSubscriptionV1 {
  uint32_t id = 0;
  std::string first_text;
  std::string second_text;
  uint64_t number = 0;
  std::string third_text;
  uint8_t flag = 0;
  uint64_t types = 0;  // bit n: data type n (push_types)
  std::optional<std::pair<std::vector<uint8_t>, std::vector<uint8_t>>> keys;
  std::vector<EmailPushSetting> email_push;
  friend bool operator==(const PushSubscriptionV1&, const PushSubscriptionV1&) = default;
};

// The v1 type bits of the data type names ("Email" bit 0 ... "CalendarAlert"
// bit 22, exact names); each unknown name adds the warning "push
// subscription {id} type {name} has no v1 equivalent" and is left out.
uint64_t push_types(std::span<const std::string> names, uint32_t subscription_id,
                    std::vector<model::ReportItem>& reports);

// The v1 form of one e-mail push entry, or none when a property name does
// not parse or the urgency is not one of "very-low", "low", "normal",
// "high"; a dropped entry adds "push subscription {id} email push settings
// for account {account} were dropped".
std::optional<EmailPushSetting> convert_email_push_entry(const model::records::v016::PushEmailEntry& entry,
                                                         uint32_t subscription_id,
                                                         std::vector<model::ReportItem>& reports);

// The whole subscription; never fails, what version 1 cannot hold is left
// out with its warning.
PushSubscriptionV1 convert_push_subscription(const model::records::v016::PushSubscription& subscription,
                                             std::vector<model::ReportItem>& reports);

// The archive (layout above); "store.deserialize-error" when a text is 2^30
// bytes or longer.
v1::store::Result<std::vector<uint8_t>> archive_push_subscriptions(std::span<const PushSubscriptionV1> subscriptions);

}  // namespace target_v1::pointers
