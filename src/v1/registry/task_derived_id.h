// Derived ids of tasks: work that should exist at most once for the same
// target (one purge of an account, one renewal run for a domain) gets an id
// computed from the task's variant and key fields, so queuing or copying the
// same work twice lands on the same registry object.
//
//   input := 0: u32, variant: u16-be, sub_kind: u16-be, key: u64-be
//   id    := (xxh3_64(input) & 0x3FFFFFFFFFFFFFFF) | 0x4000000000000000
//
// Every derived id lies from 2^62 to 2^63 - 1, which lets a reader tell it
// from a record's own id.
#pragma once

#include <cstdint>
#include <optional>

namespace v1::registry {

// The variants of a task, numbered in declaration order.
enum class TaskVariant : std::uint16_t {
  CalendarAlarmEmail = 0,
  CalendarAlarmNotification = 1,
  CalendarItipMessage = 2,
  MergeThreads = 3,
  DmarcReport = 4,
  TlsReport = 5,
  RestoreArchivedItem = 6,
  DestroyAccount = 7,
  AccountMaintenance = 8,
  TenantMaintenance = 9,
  StoreMaintenance = 10,
  SpamFilterMaintenance = 11,
  AcmeRenewal = 12,
  DkimManagement = 13,
  DnsManagement = 14,
  ShareRevokeCleanup = 15,
  DmarcReportWindow = 16,
  TlsReportWindow = 17,
  ExternalPublicKeyMaintenance = 18,
  BlobRecode = 19,
};

inline constexpr std::uint64_t kDerivedIdFirst = std::uint64_t{1} << 62;

// What a task contributes to its derived id. `maintenance_type` is the
// position of the task's maintenance type in its enumeration (account, store
// and spam-filter maintenance; ignored otherwise). `key` is the value of the
// variant's key field: `accountId` (account maintenance), `tenantId`
// (tenant maintenance), `shardIndex` (blob purge, blob recode), `domainId`
// (ACME renewal, DKIM management), `windowEnd` (report windows); nothing
// where the field is absent or the variant has none.
struct TaskIdentity {
  TaskVariant variant;
  std::uint16_t maintenance_type = 0;
  std::optional<std::uint64_t> key;
};

// The derived id of a task, or nothing for the variants and maintenance
// types that have none.
std::optional<std::uint64_t> task_derived_id(const TaskIdentity& task);

// The id of the hash input (variant, sub-kind, key); no check of the rules.
std::uint64_t derived_id_of(std::uint16_t variant, std::uint16_t sub_kind, std::uint64_t key);

}  // namespace v1::registry
