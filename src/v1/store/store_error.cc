#include "v1/store/store_error.h"

#include <array>

namespace v1::store {
namespace {

constexpr std::array<std::string_view, 19> kStorageQuota = {
    "maxEmails",          "maxMailboxes",       "maxEmailSubmissions",
    "maxEmailIdentities", "maxParticipantIdentities", "maxSieveScripts",
    "maxPushSubscriptions", "maxCalendars",     "maxCalendarEvents",
    "maxCalendarEventNotifications", "maxAddressBooks", "maxContactCards",
    "maxFiles",           "maxFolders",         "maxMaskedAddresses",
    "maxAppPasswords",    "maxApiKeys",         "maxPublicKeys",
    "maxDiskQuota"};

uint64_t non_negative(int64_t v) { return v < 0 ? 0 : static_cast<uint64_t>(v); }

}  // namespace

std::string_view storage_quota_name(uint16_t kind) {
  return kind < kStorageQuota.size() ? kStorageQuota[kind] : std::string_view{};
}

Error unexpected_error(std::string_view details, std::string_view location) {
  return Error(trc::StoreEvent::UnexpectedError).details(details).caused_by(location);
}

Error quota_exceeded(int64_t checked, int64_t limit, bool no_account, uint16_t quota_kind,
                     uint32_t account_id) {
  Error e(trc::LimitEvent::Quota);
  e.ctx(trc::Key::Limit, trc::Value::uint(non_negative(limit)));
  e.ctx(trc::Key::Size, trc::Value::uint(non_negative(checked)));
  if (!no_account) {
    e.ctx(trc::Key::AccountId, trc::Value::uint(account_id));
    if (auto name = storage_quota_name(quota_kind); !name.empty()) {
      e.ctx(trc::Key::ObjectType, trc::Value::fixed(name));
    }
  }
  return e;
}

}  // namespace v1::store
