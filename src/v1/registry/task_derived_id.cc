#include "v1/registry/task_derived_id.h"

#include <array>
#include <vector>

#include "platform/codec/fixed.h"
#include "platform/hash/xxh3.h"

namespace v1::registry {

namespace {

constexpr std::uint64_t kNoKey = ~std::uint64_t{0};

// Store maintenance types with a derived id.
constexpr std::uint16_t kReindexAccounts = 0;
constexpr std::uint16_t kPurgeAccounts = 2;
constexpr std::uint16_t kPurgeData = 3;
constexpr std::uint16_t kPurgeBlob = 4;
constexpr std::uint16_t kResetUserQuotas = 6;

// Spam-filter maintenance types with a derived id.
constexpr std::uint16_t kTrain = 0;
constexpr std::uint16_t kRetrain = 1;
constexpr std::uint16_t kUpdateRules = 4;

}  // namespace

std::uint64_t derived_id_of(std::uint16_t variant, std::uint16_t sub_kind, std::uint64_t key) {
  std::vector<std::uint8_t> input;
  input.reserve(16);
  platform::codec::put_u32_be(input, 0);
  platform::codec::put_u16_be(input, variant);
  platform::codec::put_u16_be(input, sub_kind);
  platform::codec::put_u64_be(input, key);
  const std::uint64_t hash = platform::hash::xxh3_64(input);
  return (hash & 0x3FFFFFFFFFFFFFFFULL) | kDerivedIdFirst;
}

std::optional<std::uint64_t> task_derived_id(const TaskIdentity& task) {
  const auto variant = static_cast<std::uint16_t>(task.variant);
  const std::uint64_t key = task.key.value_or(kNoKey);
  const std::uint16_t type = task.maintenance_type;
  switch (task.variant) {
    case TaskVariant::AccountMaintenance:
      return derived_id_of(variant, type, key);
    case TaskVariant::TenantMaintenance:
    case TaskVariant::AcmeRenewal:
    case TaskVariant::DkimManagement:
    case TaskVariant::DmarcReportWindow:
    case TaskVariant::TlsReportWindow:
    case TaskVariant::BlobRecode:
      return derived_id_of(variant, 0, key);
    case TaskVariant::ExternalPublicKeyMaintenance:
      return derived_id_of(variant, 0, kNoKey);
    case TaskVariant::StoreMaintenance:
      if (type == kPurgeBlob) return derived_id_of(variant, kPurgeBlob, key);
      if (type == kReindexAccounts || type == kPurgeAccounts || type == kPurgeData || type == kResetUserQuotas)
        return derived_id_of(variant, type, kNoKey);
      return std::nullopt;
    case TaskVariant::SpamFilterMaintenance:
      if (type == kTrain || type == kRetrain || type == kUpdateRules) return derived_id_of(variant, type, kNoKey);
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

}  // namespace v1::registry
