#include "source_v1/pointers.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "generic/email/jmap_names.h"
#include "generic/store/archive_validator.h"
#include "adapter_v1/store_error.h"
#include "platform/codec/fixed.h"
#include "platform/try.h"
#include "source_v1/record_fields.h"
#include "source_v1/source_v1.h"
#include "v1/store/value_key.h"

namespace source_v1::pointers {
namespace {

constexpr uint8_t kPrincipalCollection = 7;
constexpr uint8_t kParticipantIdentitiesField = 45;
constexpr uint8_t kPushSubscriptionsField = 44;
constexpr uint8_t kActiveScriptField = 49;
constexpr uint8_t kDefaultCalendarField = 47;
constexpr uint8_t kDefaultAddressBookField = 48;
constexpr uint8_t kIdentityAddressesField = 110;

constexpr std::size_t kParticipantRootSize = 36;
constexpr std::size_t kPushRootSize = 8;
constexpr uint8_t kHeaderPropertyTag = 26;

using generic::email::kPushEmailPropertyNames;

using generic::email::kPushHeaderForms;

using generic::email::kPushUrgencies;

using generic::email::kDataTypeNames;

std::expected<void, std::string> pointer_validator_result(const generic::store::ArchiveValidator& v) {
  if (!v.ok()) return std::unexpected(std::string("failed without error information"));
  return {};
}

std::expected<void, std::string> validate_participant_payload(v1::store::ByteView payload) {
  generic::store::ArchiveValidator v(payload);
  std::size_t r = 0;
  if (v.root(kParticipantRootSize, 1, r)) {
    v.list(r, 21, 1, [&v](std::size_t q) {
      if (v.optional(q + 4)) v.string(q + 5);
      v.string(q + 13);
    });
    v.string(r + 8);
    v.list(r + 28, 9, 1, [&v](std::size_t q) { v.tag(q + 8, 2); });
  }
  return pointer_validator_result(v);
}

std::expected<void, std::string> validate_push_payload(v1::store::ByteView payload) {
  generic::store::ArchiveValidator v(payload);
  std::size_t r = 0;
  if (v.root(kPushRootSize, 1, r)) {
    auto property = [&v](std::size_t p) {
      v.tag(p, kHeaderPropertyTag);
      if (v.u8(p) == kHeaderPropertyTag) {
        v.tag(p + 1, 6);
        v.string(p + 2);
      }
    };
    auto key_item = [&v](std::size_t k) {
      v.tag(k, 4);
      if (v.u8(k) == 0) v.tag(k + 1, 24);
    };
    auto setting = [&v, &property, &key_item](std::size_t s) {
      v.list(s + 4, 11, 1, property);
      v.list(s + 12, 12, 1, key_item);
      v.tag(s + 20, 3);
    };
    v.list(r, 70, 1, [&v, &setting](std::size_t q) {
      v.string(q + 4);
      v.string(q + 12);
      v.string(q + 28);
      if (v.optional(q + 45)) {
        v.byte_list(q + 46);
        v.byte_list(q + 54);
      }
      v.list(q + 62, 21, 1, setting);
    });
  }
  return pointer_validator_result(v);
}

std::string push_property_name(records::RecordFields item) {
  const uint8_t tag = item.u8(0);
  if (tag < kPushEmailPropertyNames.size()) return std::string(kPushEmailPropertyNames[tag]);
  std::string name = "header:" + item.text(2);
  name += kPushHeaderForms[std::min<std::size_t>(item.u8(1), kPushHeaderForms.size() - 1)];
  if (item.u8(10) != 0) name += ":all";
  return name;
}

v1::store::Error pointer_value_error(const v1::store::ValueKey& key, v1::store::ByteView value) {
  return v1::store::with_value(
      v1::store::with_key(v1::store::Error(v1::trc::StoreEvent::DataCorruption).caused_by(TW_TRC_LOCATION),
                          key.serialize()),
      value);
}

v1::store::ValueKey principal_key(uint32_t account_id, uint8_t field) {
  return v1::store::ValueKey{account_id, kPrincipalCollection, 0, v1::store::Property{field}};
}

// A principal property of exactly sizeof(T) big-endian bytes; none when absent.
template <class T>
model::Result<std::optional<T>> read_principal_number(const v1::store::Store& store, uint32_t account_id,
                                                      uint8_t field) {
  const v1::store::ValueKey key = principal_key(account_id, field);
  auto value = store.get_value<T>(key, [&key](v1::store::ByteView, v1::store::ByteView bytes) -> v1::store::Result<T> {
    if (bytes.size() != sizeof(T)) return std::unexpected(pointer_value_error(key, bytes));
    return platform::codec::decode_fixed_be<T>(bytes.data());
  });
  if (!value) return std::unexpected(adapter_v1::from_v1_trc(std::move(value.error())));
  return std::move(*value);
}

template <class T, class Decode>
model::Result<std::optional<T>> read_principal_archive(const v1::store::Store& store, uint32_t account_id,
                                                       uint8_t field, Decode decode) {
  auto value = store.get_value<T>(principal_key(account_id, field),
                                  [&decode](v1::store::ByteView, v1::store::ByteView bytes) { return decode(bytes); });
  if (!value) return std::unexpected(adapter_v1::from_v1_trc(std::move(value.error())));
  return std::move(*value);
}

template <class T>
model::Carried<T> carried(std::optional<T> value) {
  return model::Carried<T>(std::move(value));
}

}  // namespace

std::vector<std::string> push_data_type_names(uint64_t bits) {
  std::vector<std::string> out;
  for (unsigned bit = 0; bit < 64; ++bit) {
    if ((bits >> bit & 1) == 0) continue;
    out.emplace_back(bit < kDataTypeNames.size() ? kDataTypeNames[bit] : std::string_view{});
  }
  std::sort(out.begin(), out.end());
  return out;
}

v1::store::Result<ParticipantIdentities> decode_participant_identities(v1::store::ByteView stored) {
  TW_TRY(auto opened, records::open_record(stored, kParticipantRootSize, validate_participant_payload));
  const v1::store::ByteView payload(opened.archive.payload);
  bool ok = true;
  records::RecordFields f(payload, opened.root_offset, ok);
  ParticipantIdentities out;
  for (std::size_t at : f.list(0, 21)) {
    records::RecordFields e = f.at(at);
    ParticipantIdentities::Entry entry;
    entry.number = e.fixed<uint32_t>(0);
    entry.optional_text = e.optional_text(4);
    entry.text = e.text(13);
    out.entries.push_back(std::move(entry));
  }
  out.text = f.text(8);
  out.number = f.fixed<uint32_t>(16);
  if (!ok) return std::unexpected(records::record_copy_error(payload));
  return out;
}

v1::store::Result<std::vector<PushSubscription>> decode_push_subscriptions(v1::store::ByteView stored) {
  TW_TRY(auto opened, records::open_record(stored, kPushRootSize, validate_push_payload));
  const v1::store::ByteView payload(opened.archive.payload);
  bool ok = true;
  records::RecordFields f(payload, opened.root_offset, ok);
  std::vector<PushSubscription> out;
  for (std::size_t at : f.list(0, 70)) {
    records::RecordFields s = f.at(at);
    PushSubscription p;
    p.id = s.fixed<uint32_t>(0);
    p.first_text = s.text(4);
    p.second_text = s.text(12);
    p.number = s.fixed<uint64_t>(20);
    p.third_text = s.text(28);
    p.flag = s.u8(36);
    p.types = push_data_type_names(s.fixed<uint64_t>(37));
    if (s.u8(45) != 0) p.key_pair.emplace(s.bytes(46), s.bytes(54));
    for (std::size_t setting_at : s.list(62, 21)) {
      records::RecordFields e = s.at(setting_at);
      // A setting that holds key items has no form in the model (nor in
      // version 0.16): it is left out of the list.
      if (!e.list(12, 12).empty()) continue;
      EmailPushSetting setting;
      setting.account_id = e.fixed<uint32_t>(0);
      for (std::size_t item_at : e.list(4, 11)) setting.properties.push_back(push_property_name(e.at(item_at)));
      setting.urgency = kPushUrgencies[std::min<std::size_t>(e.u8(20), kPushUrgencies.size() - 1)];
      p.email_settings.push_back(std::move(setting));
    }
    out.push_back(std::move(p));
  }
  if (!ok) return std::unexpected(records::record_copy_error(payload));
  return out;
}

model::Result<model::AccountPointers> read_account_pointers(const v1::store::Store& store, uint32_t account_id) {
  model::AccountPointers out;
  TW_TRY(auto identities, read_principal_archive<ParticipantIdentities>(store, account_id, kParticipantIdentitiesField,
                                                                        decode_participant_identities));
  out.participant_identities = carried(std::move(identities));
  TW_TRY(auto subscriptions, read_principal_archive<std::vector<PushSubscription>>(
                                 store, account_id, kPushSubscriptionsField, decode_push_subscriptions));
  out.push_subscriptions = subscriptions ? carried<model::PushSubscriptionList>(std::move(*subscriptions))
                                         : carried<model::PushSubscriptionList>(std::nullopt);
  TW_TRY(auto script, read_principal_number<uint32_t>(store, account_id, kActiveScriptField));
  out.active_script = carried(script);
  TW_TRY(auto calendar, read_principal_number<uint32_t>(store, account_id, kDefaultCalendarField));
  out.default_calendar = carried(calendar);
  TW_TRY(auto address_book, read_principal_number<uint32_t>(store, account_id, kDefaultAddressBookField));
  out.default_address_book = carried(address_book);
  TW_TRY(auto addresses, read_principal_number<uint64_t>(store, account_id, kIdentityAddressesField));
  out.identity_addresses = carried(addresses);
  return out;
}

}  // namespace source_v1::pointers

namespace source_v1 {

model::Result<model::AccountPointers> SourceV1::account_pointers(uint32_t account_id) {
  return pointers::read_account_pointers(store_, account_id);
}

}  // namespace source_v1
