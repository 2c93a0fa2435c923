// Tasks beyond their case table (tests/fixtures/registry/v1/task.toml):
// values JSON cannot give (a record-kind set out of name order, blob ids
// with more than a hash, sentinel date-times), stored values with fewer
// fields (which take the time of decoding), and the ids tasks have by their
// content.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>

#include "platform/json/json.h"
#include "support/hex.h"
#include "v1/registry/canonical.h"
#include "v1/registry/engine.h"
#include "v1/registry/object.h"
#include "v1/registry/schema/task.h"
#include "v1/registry/types/text_forms.h"

namespace v1::registry {
namespace {

using schema::Task;
using schema::TaskStatus;
using support::hex;

constexpr types::UTCDateTime kTaskTime = 1700000000;

std::optional<Task> decode_task(const std::vector<std::uint8_t>& bytes) {
  auto o = pickle::decode_object(ObjectType(Task::kKind), bytes);
  if (!o) return std::nullopt;
  return *o->get<Task>();
}

std::vector<std::string> task_findings(const Task& t) {
  ValidationErrors errors;
  Object::from(t).validate(errors);
  std::vector<std::string> out;
  for (const auto& e : errors) out.push_back(e.to_string());
  return out;
}

TaskStatus pending_at(types::UTCDateTime when) {
  TaskStatus s{};
  s.variant = TaskStatus::kPending;
  s.pending.createdAt = when;
  s.pending.due = when;
  return s;
}

TEST(TaskTest, DnsRecordKindsKeepTheirHeldOrder) {
  Task t{};
  t.variant = Task::kDnsManagement;
  t.dnsManagement.updateRecords = {3, 0};  // mx, then dkim
  t.dnsManagement.onSuccessRenewCertificate = true;
  t.dnsManagement.domainId = 300;
  t.dnsManagement.status.variant = TaskStatus::kRetry;
  t.dnsManagement.status.retry = {kTaskTime, kTaskTime, 2, kTaskTime, "dns"};
  const auto stored = hex(
      "00 1D AA 00 09 03 01 05 07 01 B2 04 03 7E 00 0B 01 00 F1 53 65 00 00 00 00 00 F1 53 65 00 00 00 00 "
      "05 00 F1 53 65 00 00 00 00 07 64 6E 73");
  EXPECT_EQ(Object::from(t).encode(), stored);
  auto back = decode_task(stored);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, t);
  // Repeats are kept as stored: mx, mx, tlsa.
  auto repeated = decode_task(hex("00 1D 1A 00 03 01 07 07 07 03"));
  ASSERT_TRUE(repeated);
  EXPECT_EQ(repeated->dnsManagement.updateRecords, (std::vector<std::uint16_t>{3, 3, 1}));
}

TEST(TaskTest, ShortBodiesTakeTheirDefaults) {
  const auto before = engine::now_seconds();
  // A DMARC report with its id only, then with no field at all.
  auto id_only = decode_task(hex("00 09 0E 00 03 01 0B"));
  auto no_field = decode_task(hex("00 09 0A 00 01 01"));
  // DNS management of one field: the switch bit lies past the count.
  auto dns = decode_task(hex("00 1D 12 00 03 03 01 01"));
  // A maintenance type in a wider form than needed.
  auto wide = decode_task(hex("00 11 16 00 05 01 03 0A 00"));
  const auto after = engine::now_seconds();
  ASSERT_TRUE(id_only && no_field && dns && wide);

  EXPECT_EQ(id_only->dmarcReport.reportId, 5u);
  EXPECT_EQ(id_only->dmarcReport.status.variant, TaskStatus::kPending);
  EXPECT_GE(id_only->dmarcReport.status.pending.due, before);
  EXPECT_LE(id_only->dmarcReport.status.pending.createdAt, after);
  EXPECT_EQ(no_field->dmarcReport.reportId, types::kUnsetId);
  EXPECT_FALSE(dns->dnsManagement.onSuccessRenewCertificate);
  EXPECT_EQ(dns->dnsManagement.domainId, types::kUnsetId);
  EXPECT_EQ(wide->accountMaintenance.maintenanceType, 2);  // recalculateImapUid
}

TEST(TaskTest, ALeftOutStatusIsPendingAtTheTimeOfReading) {
  const auto before = engine::now_seconds();
  std::vector<Task> read;
  for (const char* text : {R"({"@type": "ExternalPublicKeyMaintenance"})", R"(["TlsReport", "c"])",
                           R"({"@type": "RestoreArchivedItem", "archivedItemType": "Email"})"}) {
    auto o = json::deserialize_object(ObjectType(Task::kKind), platform::json::Json::parse(text));
    ASSERT_TRUE(o) << text << ": " << o.error().text();
    read.push_back(*o->get<Task>());
  }
  const auto after = engine::now_seconds();
  for (const TaskStatus* s : {&read[0].externalPublicKeyMaintenance.status, &read[1].tlsReport.status,
                              &read[2].restoreArchivedItem.status}) {
    EXPECT_EQ(s->variant, TaskStatus::kPending);
    EXPECT_GE(s->pending.createdAt, before);
    EXPECT_LE(s->pending.due, after);
  }
  EXPECT_GE(read[2].restoreArchivedItem.archivedUntil, before);
  // Written back: "@type" and the status only.
  const auto written = Object::from(read[0]).serialize();
  EXPECT_EQ(written.size(), 2u);
  EXPECT_TRUE(written.contains("status"));
}

TEST(TaskTest, BlobIdsKeepTheirHashOnlyAndAZeroHashIsLacking) {
  Task t{};
  t.variant = Task::kRestoreArchivedItem;
  auto& item = t.restoreArchivedItem;
  item.blobId.hash.fill(0xAB);
  item.blobId.account_id = 7;
  item.createdAt = item.archivedUntil = kTaskTime;
  item.accountId = 2;
  item.status = pending_at(kTaskTime);
  auto back = decode_task(Object::from(t).encode());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->restoreArchivedItem.blobId, types::blob_id_with_hash(item.blobId.hash));
  EXPECT_TRUE(task_findings(t).empty());
  item.blobId.hash.fill(0);
  EXPECT_EQ(task_findings(t), (std::vector<std::string>{"Property 'blobId' is required"}));
}

TEST(TaskTest, SentinelTimesAndEmptyReasonsOfTheStatus) {
  constexpr types::UTCDateTime kSentinel = std::numeric_limits<std::int64_t>::max();
  const std::string sentinel = types::format_datetime(kSentinel);
  Task t{};
  t.variant = Task::kExternalPublicKeyMaintenance;
  t.externalPublicKeyMaintenance.status = pending_at(kSentinel);
  EXPECT_EQ(task_findings(t), (std::vector<std::string>{"Invalid value '" + sentinel + "' for property 'createdAt'",
                                                        "Invalid value '" + sentinel + "' for property 'due'"}));
  auto& status = t.externalPublicKeyMaintenance.status;
  status.variant = TaskStatus::kFailed;
  status.failed = {kTaskTime, kSentinel, 3, ""};
  EXPECT_EQ(task_findings(t), (std::vector<std::string>{"Invalid value '" + sentinel + "' for property 'failedAt'",
                                                        "Property 'failureReason' is required"}));
  // A report window ending at the sentinel comes before its status.
  t.variant = Task::kTlsReportWindow;
  t.tlsReportWindow.windowEnd = kSentinel;
  t.tlsReportWindow.status = pending_at(kTaskTime);
  EXPECT_EQ(task_findings(t), (std::vector<std::string>{"Invalid value '" + sentinel + "' for property 'windowEnd'"}));
}

TEST(TaskTest, ListElementsAreCheckedOneByOne) {
  Task t{};
  t.variant = Task::kDestroyAccount;
  auto& destroy = t.destroyAccount;
  destroy.accountId = 1;
  destroy.accountName = "jane";
  destroy.accountDomainId = 2;
  destroy.memberGroupIds = {3, types::kUnsetId, types::kUnsetId};
  destroy.status = pending_at(kTaskTime);
  EXPECT_EQ(task_findings(t), (std::vector<std::string>{"Property 'memberGroupIds' is required",
                                                        "Property 'memberGroupIds' is required"}));

  t = {};
  t.variant = Task::kCalendarItipMessage;
  auto& itip = t.calendarItipMessage;
  itip.accountId = 1;
  itip.documentId = 2;
  itip.messages.push_back({0, {"a", {""}, false, "", "S"}});
  itip.messages.push_back({1, {"a", {"b"}, true, "I", ""}});
  itip.status = pending_at(kTaskTime);
  EXPECT_EQ(task_findings(t), (std::vector<std::string>{"Property 'to' is required", "Property 'iCalendarData' is required",
                                                        "Property 'summary' is required"}));
}

TEST(TaskTest, ReferencesByVariant) {
  const auto kind = [](const char* name) { return ObjectType::parse(name).value(); };
  const auto keys_of_task = [](const Task& t) {
    auto object = std::make_unique<Object>(Object::from(t));
    IndexKeySet keys;
    object->index_keys(keys);
    std::vector<IndexEntry> out(keys.begin(), keys.end());
    return std::make_pair(std::move(object), std::move(out));
  };
  Task t{};
  t.variant = Task::kDestroyAccount;
  t.destroyAccount.accountId = 1;
  t.destroyAccount.accountDomainId = 2;
  t.destroyAccount.memberGroupIds = {3, 4};
  auto [destroy_object, destroy] = keys_of_task(t);
  EXPECT_EQ(destroy.size(), 4u);
  for (const IndexEntry& e : {IndexEntry::foreign_key(kind("Account"), 1), IndexEntry::foreign_key(kind("Domain"), 2),
                              IndexEntry::foreign_key(kind("Account"), 3), IndexEntry::foreign_key(kind("Account"), 4)})
    EXPECT_NE(std::find(destroy.begin(), destroy.end(), e), destroy.end());

  t = {};
  t.variant = Task::kBlobRecode;
  t.blobRecode.encryption.variant = schema::TaskBlobRecodeEncryption::kEncrypt;
  t.blobRecode.encryption.encrypt.keyId = 9;
  auto [recode_object, recode] = keys_of_task(t);
  EXPECT_EQ(recode, (std::vector<IndexEntry>{IndexEntry::foreign_key(kind("SymmetricKey"), 9)}));

  t = {};
  t.variant = Task::kStoreMaintenance;
  auto [store_object, store] = keys_of_task(t);
  EXPECT_TRUE(store.empty());
}

TEST(TaskTest, ALongReasonTakesALongBodyLength) {
  Task t{};
  t.variant = Task::kMergeThreads;
  t.mergeThreads.accountId = 1;
  t.mergeThreads.threadName = "t";
  t.mergeThreads.status.variant = TaskStatus::kRetry;
  t.mergeThreads.status.retry = {kTaskTime, kTaskTime, 1, kTaskTime, std::string(20000, 'r')};
  auto back = decode_task(Object::from(t).encode());
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, t);
}

TEST(TaskTest, StoredMessagesAreNumberedInOrder) {
  auto read = json::deserialize_object(ObjectType(Task::kKind), platform::json::Json::parse(R"({
      "@type": "CalendarItipMessage", "accountId": "b", "documentId": "c",
      "messages": {"10": {"from": "b"}, "2": {"from": "a"}},
      "status": {"@type": "Pending", "createdAt": "2023-11-14T22:13:20Z", "due": "2023-11-14T22:13:20Z"}})"));
  ASSERT_TRUE(read) << read.error().text();
  auto back = decode_task(read->encode());
  ASSERT_TRUE(back);
  const auto& messages = back->calendarItipMessage.messages;
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].number, 0u);
  EXPECT_EQ(messages[0].value.from, "a");
  EXPECT_EQ(messages[1].number, 1u);
  EXPECT_EQ(messages[1].value.from, "b");
}

TEST(TaskTest, CanonicalIdsOfWorkWantedOncePerTarget) {
  struct Case {
    const char* json;
    std::uint64_t id;  // the record id 7 where the task has no derived id
  };
  const Case cases[] = {
      {R"({"@type": "AccountMaintenance", "accountId": "b", "maintenanceType": "purge"})", 0x7BAA41961B94D25Dull},
      {R"({"@type": "TenantMaintenance", "tenantId": "mbz"})", 0x601CF2513031A14Full},
      {R"({"@type": "StoreMaintenance", "maintenanceType": "reindexAccounts", "shardIndex": 3})", 0x63350D4F49B04BE8ull},
      {R"({"@type": "StoreMaintenance", "maintenanceType": "purgeBlob", "shardIndex": 7})", 0x54A117362638264Eull},
      {R"({"@type": "BlobRecode", "encryption": {"@type": "Disable"}})", 0x4298C26109F9027Cull},
      {R"({"@type": "MergeThreads", "accountId": "b", "threadName": "t"})", 7},
      {R"({"@type": "DnsManagement", "domainId": "b"})", 7},
      {R"({"@type": "SpamFilterMaintenance", "maintenanceType": "abort"})", 7},
      {R"({"@type": "StoreMaintenance", "maintenanceType": "removeGreylist"})", 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    auto canonical = json::canonicalize_object(json::Record{"Task", 7, platform::json::Json::parse(c.json)});
    ASSERT_TRUE(canonical);
    EXPECT_EQ(canonical->id, c.id);
  }
  // Neither the status nor the due time enters the id.
  auto other_status = json::canonicalize_object(json::Record{"x:Task", 9, platform::json::Json::parse(R"({
      "@type": "AccountMaintenance", "accountId": "b",
      "status": {"@type": "Failed", "createdAt": "2020-01-01T00:00:00Z", "failedAt": "2020-01-02T00:00:00Z"}})")});
  ASSERT_TRUE(other_status);
  EXPECT_EQ(other_status->id, 0x7BAA41961B94D25Dull);
}

}  // namespace
}  // namespace v1::registry
