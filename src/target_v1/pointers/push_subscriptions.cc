#include "target_v1/pointers/push_subscriptions.h"

#include <fmt/format.h>

#include <array>
#include <string_view>

#include "generic/email/jmap_names.h"
#include "target_v1/pointers/pointer_archive.h"

namespace target_v1::pointers {
namespace {

using generic::email::kDataTypeNames;

using generic::email::kPushUrgencies;
constexpr uint8_t kHeaderPropertyTag = 26;

void push_dropped_warning(std::vector<model::ReportItem>& reports, uint32_t subscription_id, std::string message) {
  model::ReportItem item;
  item.message = std::move(message);
  item.object = model::ReportObject::document(model::Collection::PushSubscription, subscription_id);
  item.category = model::ReportCategory::Dropped;
  item.severity = model::Severity::Warning;
  reports.push_back(std::move(item));
}

std::optional<v1::types::EmailPushProperty> parse_push_property(const std::string& name) {
  auto property = v1::types::EmailProperty::parse_key(std::nullopt, name, 0);
  if (!property) return std::nullopt;
  return property->to_push_property();
}

// Positions of one subscription's out-of-line parts, kept until its record.
struct SubscriptionPlaces {
  std::size_t first = 0, second = 0, third = 0;
  std::size_t key1 = 0, key2 = 0;
  std::size_t settings = 0;
};

void archive_settings(PointerArchive& a, const std::vector<EmailPushSetting>& settings, SubscriptionPlaces& places) {
  struct SettingPlaces {
    std::size_t properties = 0;
    std::size_t keys = 0;
  };
  std::vector<SettingPlaces> setting_places;
  setting_places.reserve(settings.size());
  for (const EmailPushSetting& setting : settings) {
    std::vector<std::size_t> names;
    names.reserve(setting.properties.size());
    for (const auto& property : setting.properties) {
      const auto* header = std::get_if<v1::types::EmailPushProperty::Header>(&property.value);
      names.push_back(header ? a.text_bytes(header->name) : a.pos());
    }
    SettingPlaces p;
    p.properties = a.pos();
    for (std::size_t i = 0; i < setting.properties.size(); ++i) {
      const auto& value = setting.properties[i].value;
      if (const auto* header = std::get_if<v1::types::EmailPushProperty::Header>(&value)) {
        a.u8(kHeaderPropertyTag);
        a.u8(static_cast<uint8_t>(header->form));
        a.text_field(header->name, names[i]);
        a.u8(header->all ? 1 : 0);
      } else {
        a.u8(std::get<uint8_t>(value));
        a.zeros(10);
      }
    }
    p.keys = a.pos();  // no key items
    setting_places.push_back(p);
  }
  places.settings = a.pos();
  for (std::size_t i = 0; i < settings.size(); ++i) {
    a.u32(settings[i].account_id);
    a.span_field(setting_places[i].properties, settings[i].properties.size());
    a.span_field(setting_places[i].keys, 0);
    a.u8(settings[i].urgency);
  }
}

}  // namespace

uint64_t push_types(std::span<const std::string> names, uint32_t subscription_id,
                    std::vector<model::ReportItem>& reports) {
  uint64_t bits = 0;
  for (const std::string& name : names) {
    std::size_t bit = 0;
    while (bit < kDataTypeNames.size() && kDataTypeNames[bit] != name) ++bit;
    if (bit < kDataTypeNames.size()) {
      bits |= uint64_t{1} << bit;
    } else {
      push_dropped_warning(reports, subscription_id,
                           fmt::format("push subscription {} type {} has no v1 equivalent", subscription_id, name));
    }
  }
  return bits;
}

std::optional<EmailPushSetting> convert_email_push_entry(const model::records::v016::PushEmailEntry& entry,
                                                         uint32_t subscription_id,
                                                         std::vector<model::ReportItem>& reports) {
  auto dropped = [&]() -> std::optional<EmailPushSetting> {
    push_dropped_warning(reports, subscription_id,
                         fmt::format("push subscription {} email push settings for account {} were dropped",
                                     subscription_id, entry.number));
    return std::nullopt;
  };
  EmailPushSetting setting;
  setting.account_id = entry.number;
  for (const std::string& name : entry.properties) {
    auto property = parse_push_property(name);
    if (!property) return dropped();
    setting.properties.push_back(std::move(*property));
  }
  std::size_t urgency = 0;
  while (urgency < kPushUrgencies.size() && kPushUrgencies[urgency] != entry.urgency) ++urgency;
  if (urgency == kPushUrgencies.size()) return dropped();
  setting.urgency = static_cast<uint8_t>(urgency);
  return setting;
}

PushSubscriptionV1 convert_push_subscription(const model::records::v016::PushSubscription& subscription,
                                             std::vector<model::ReportItem>& reports) {
  PushSubscriptionV1 out;
  out.id = subscription.number;
  out.first_text = subscription.first_text;
  out.second_text = subscription.second_text;
  out.number = subscription.wide_number;
  out.third_text = subscription.third_text;
  out.flag = subscription.flag ? 1 : 0;
  out.types = push_types(subscription.types, subscription.number, reports);
  out.keys = subscription.key_pair;
  for (const model::records::v016::PushEmailEntry& entry : subscription.email_entries) {
    if (auto setting = convert_email_push_entry(entry, subscription.number, reports))
      out.email_push.push_back(std::move(*setting));
  }
  return out;
}

v1::store::Result<std::vector<uint8_t>> archive_push_subscriptions(std::span<const PushSubscriptionV1> subscriptions) {
  PointerArchive a;
  std::vector<SubscriptionPlaces> places(subscriptions.size());
  for (std::size_t i = 0; i < subscriptions.size(); ++i) {
    const PushSubscriptionV1& s = subscriptions[i];
    SubscriptionPlaces& p = places[i];
    p.first = a.text_bytes(s.first_text);
    p.second = a.text_bytes(s.second_text);
    p.third = a.text_bytes(s.third_text);
    if (s.keys) {
      p.key1 = a.raw_bytes(s.keys->first);
      p.key2 = a.raw_bytes(s.keys->second);
    }
    archive_settings(a, s.email_push, p);
  }
  const std::size_t records = a.pos();
  for (std::size_t i = 0; i < subscriptions.size(); ++i) {
    const PushSubscriptionV1& s = subscriptions[i];
    const SubscriptionPlaces& p = places[i];
    a.u32(s.id);
    a.text_field(s.first_text, p.first);
    a.text_field(s.second_text, p.second);
    a.u64(s.number);
    a.text_field(s.third_text, p.third);
    a.u8(s.flag);
    a.u64(s.types);
    a.u8(s.keys ? 1 : 0);
    if (s.keys) {
      a.span_field(p.key1, s.keys->first.size());
      a.span_field(p.key2, s.keys->second.size());
    } else {
      a.zeros(16);
    }
    a.span_field(p.settings, s.email_push.size());
  }
  a.span_field(records, subscriptions.size());
  return std::move(a).finish();
}

}  // namespace target_v1::pointers
