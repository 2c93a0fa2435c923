// The outbound report copy: the entries written for one report, replacing
// an earlier copy, and the reports that are not copied.
#include "target_v1/global/reports.h"

#include <gtest/gtest.h>

#include "platform/hash/xxh3.h"
#include "support/hex.h"
#include "support/temp_dir.h"
#include "target_v1/global/store_entries.h"
#include "target_v1/sqlite_target.h"
#include "v1/registry/object.h"
#include "v1/registry/schema/dmarc_report.h"
#include "v1/registry/schema/task.h"
#include "v1/registry/schema/tls_report.h"
#include "v1/smtp/reporting/report_rows.h"

namespace target_v1::global::reports {
namespace {

using support::hex;
namespace schema = v1::registry::schema;
using store_entries::cat;
using store_entries::counter_value;
using store_entries::Entries;

constexpr uint64_t kId = 0x0102030405060708;
constexpr int64_t kRangeEnd = 1704067200;  // 2024-01-01T00:00:00Z
constexpr int64_t kDeliver = 1704153600;   // 2024-01-02T00:00:00Z

class ReportsTest : public ::testing::Test {
 protected:
  ReportsTest() : store_(test_support::store_with_tables(dir_ / "target.db")) {}

  // Runs `step` over a batch with the report's earlier copy prefetched, then
  // commits.
  template <class Step>
  void run(uint16_t kind, Step step) {
    auto values = prefetch::prefetch(store_, {prefetch::registry_object_key(v1::registry::ObjectType(kind), kId)});
    ASSERT_TRUE(values);
    v1::store::WriteBatch batch;
    step(batch, *values);
    if (!batch.ops().empty()) {
      auto done = store_.commit(batch);
      ASSERT_TRUE(done) << done.error().to_string();
    }
  }

  Entries entries(std::string_view subspaces = "hgnf") const { return store_entries::entries(store_, subspaces); }


  tw::testing::TempDir dir_;
  v1::store::Store store_;
};



schema::TlsInternalReport two_policy_report() {
  schema::TlsReportPolicy a;
  a.policyType = schema::TlsPolicyType::sts;
  a.policyDomain = "a.org";
  a.totalSuccessfulSessions = 3;
  a.totalFailedSessions = 2;
  schema::TlsFailureDetails d;
  d.resultType = schema::TlsResultType::certificateExpired;
  d.receivingMxHostname = "mx.a.org";
  d.failedSessionCount = 2;
  a.failureDetails.push_back({0, d});
  schema::TlsFailureDetails none = d;
  none.failedSessionCount = 0;
  a.failureDetails.push_back({1, none});
  schema::TlsReportPolicy b;
  b.policyDomain = "b.org";
  schema::TlsInternalReport r;
  r.policyIdentifiers = {10, 9};
  r.domain = "ex.org";
  r.report.reportId = "r1";
  r.report.dateRangeStart = kRangeEnd - 86400;
  r.report.dateRangeEnd = kRangeEnd;
  r.report.policies = {{0, a}, {1, b}};
  r.createdAt = kRangeEnd;
  r.deliverAt = kDeliver;
  return r;
}


TEST_F(ReportsTest, TlsReportWithTwoPolicies) {
  const auto report = two_policy_report();
  const auto json = v1::registry::Object::from(report).serialize();
  std::vector<model::ReportItem> items;
  run(kTlsKind, [&](v1::store::WriteBatch& batch, const prefetch::Prefetched& values) {
    auto outcome = import_tls_report(batch, values, json, kId, items);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(*outcome, std::nullopt);
  });
  EXPECT_TRUE(items.empty());
  const Entries e = entries();
  const auto R = store_entries::be64(kId);
  const auto key_a = v1::smtp::reporting::tls_policy_key(report.report.policies[0].value);
  const auto key_b = v1::smtp::reporting::tls_policy_key(report.report.policies[1].value);
  // The identifiers sorted: the first policy is 9, the second 10.
  EXPECT_EQ(e.at({'h', cat({hex("FF0071"), R, store_entries::be64(9)})}), key_a);
  EXPECT_EQ(e.at({'h', cat({hex("FF0071"), R, store_entries::be64(10)})}), key_b);
  EXPECT_EQ(counter_value(e.at({'n', cat({hex("07"), R, store_entries::be64(9), hex("00")})})), 3);
  EXPECT_EQ(counter_value(e.at({'n', cat({hex("07"), R, store_entries::be64(9), hex("01 02 00 00 096D782E612E6F7267 00 00 00")})})), 2);
  // No success counter for the second policy, no row for a count of 0.
  EXPECT_FALSE(e.contains({'n', cat({hex("07"), R, store_entries::be64(10), hex("00")})}));
  EXPECT_EQ(e.at({'g', cat({hex("0071 0110"), hex("65782E6F7267 00"), store_entries::be64(kRangeEnd)})}),
            cat({hex("0071"), R, hex("00000000")}));
  EXPECT_TRUE(e.at({'f', cat({hex("01 00 05"), store_entries::be64(kDeliver), R})}).empty());
  // The task record and the report record decode to what was meant.
  auto task = v1::registry::pickle::decode_object(v1::registry::ObjectType(schema::Task::kKind),
                                                  e.at({'f', cat({hex("00"), R})}));
  ASSERT_TRUE(task);
  const auto& t = *static_cast<const schema::Task*>(task->record());
  EXPECT_EQ(t.variant, schema::Task::kTlsReport);
  EXPECT_EQ(t.tlsReport.reportId, kId);
  EXPECT_EQ(t.tlsReport.status.variant, schema::TaskStatus::kPending);
  EXPECT_EQ(t.tlsReport.status.pending.due, kDeliver);
  auto stored = v1::registry::pickle::decode_object(v1::registry::ObjectType(kTlsKind), e.at({'h', cat({hex("0071"), R})}));
  ASSERT_TRUE(stored);
  auto expected = report;
  expected.report.policies.clear();
  expected.policyIdentifiers.clear();
  EXPECT_EQ(*static_cast<const schema::TlsInternalReport*>(stored->record()), expected);
  EXPECT_EQ(e.size(), 8u);
}

TEST_F(ReportsTest, TlsIdentifierMismatchKeysByContent) {
  auto report = two_policy_report();
  report.policyIdentifiers = {4, 5, 6};
  std::vector<model::ReportItem> items;
  run(kTlsKind, [&](v1::store::WriteBatch& batch, const prefetch::Prefetched& values) {
    ASSERT_TRUE(import_tls_report(batch, values, v1::registry::Object::from(report).serialize(), kId, items));
  });
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].category, model::ReportCategory::Changed);
  EXPECT_EQ(items[0].severity, model::Severity::Warning);
  EXPECT_EQ(items[0].object, model::ReportObject::named("tlsReport", kId));
  const auto key_a = v1::smtp::reporting::tls_policy_key(report.report.policies[0].value);
  EXPECT_TRUE(entries("h").contains(
      {'h', cat({hex("FF0071"), store_entries::be64(kId), store_entries::be64(platform::hash::xxh3_64(key_a))})}));
}

TEST_F(ReportsTest, DmarcDomainEntryIsFourteenBytes) {
  schema::DmarcInternalReport report;
  report.domain = "ex.org";
  report.policyIdentifier = 0x1122;
  report.report.dateRangeEnd = kRangeEnd;
  report.deliverAt = kDeliver;
  run(kDmarcKind, [&](v1::store::WriteBatch& batch, const prefetch::Prefetched& values) {
    auto outcome =
        copy_dmarc_internal_report(batch, values, v1::registry::Object::from(report).serialize(), kId);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(*outcome, std::nullopt);
  });
  const Entries e = entries();
  const auto R = store_entries::be64(kId);
  const auto value =
      e.at({'g', cat({hex("0021 0110"), hex("65782E6F7267 00"), store_entries::be64(0x1122), store_entries::be64(kRangeEnd)})});
  EXPECT_EQ(value, hex("0021 0102030405060708 00000000"));
  EXPECT_EQ(value.size(), 14u);
  EXPECT_EQ(domain_index_value(kDmarcKind, kId), value);
  EXPECT_TRUE(e.contains({'f', cat({hex("01 00 04"), store_entries::be64(kDeliver), R})}));
  EXPECT_TRUE(e.contains({'h', cat({hex("0021"), R})}));
}

TEST_F(ReportsTest, ReplacingAnEarlierCopy) {
  schema::DmarcInternalReport report;
  report.domain = "old.org";
  report.report.dateRangeEnd = kRangeEnd;
  report.deliverAt = kDeliver;
  run(kDmarcKind, [&](v1::store::WriteBatch& batch, const prefetch::Prefetched& values) {
    ASSERT_TRUE(copy_dmarc_internal_report(batch, values, v1::registry::Object::from(report).serialize(), kId));
  });
  report.domain = "new.org";
  report.deliverAt = kDeliver + 60;
  run(kDmarcKind, [&](v1::store::WriteBatch& batch, const prefetch::Prefetched& values) {
    ASSERT_TRUE(copy_dmarc_internal_report(batch, values, v1::registry::Object::from(report).serialize(), kId));
  });
  const Entries e = entries("gf");
  ASSERT_EQ(e.size(), 3u);  // the new domain entry, task record and due entry
  EXPECT_TRUE(e.contains({'g', cat({hex("0021 0110"), hex("6E65772E6F7267 00"), store_entries::be64(0), store_entries::be64(kRangeEnd)})}));
  EXPECT_TRUE(e.contains({'f', cat({hex("01 00 04"), store_entries::be64(kDeliver + 60), store_entries::be64(kId)})}));
}

TEST_F(ReportsTest, ReportsThatAreNotCopied) {
  std::vector<model::ReportItem> items;
  run(kTlsKind, [&](v1::store::WriteBatch& batch, const prefetch::Prefetched& values) {
    auto dmarc = copy_dmarc_internal_report(batch, values, platform::json::Json("text"), kId);
    ASSERT_TRUE(dmarc);
    ASSERT_TRUE(*dmarc);
    EXPECT_TRUE(dmarc->value().starts_with("invalid v1 DMARC report: ")) << **dmarc;
    auto tls = import_tls_report(batch, values, platform::json::Json::parse("[1,2,3,4,5,6,7,8]"), kId, items);
    ASSERT_TRUE(tls);
    ASSERT_TRUE(*tls);
    EXPECT_TRUE(tls->value().starts_with("invalid v1 TLS report: ")) << **tls;
    auto report = two_policy_report();
    report.report.policies[0].value.failureDetails[0].value.receivingMxHelo = std::string(300, 'h');
    tls = import_tls_report(batch, values, v1::registry::Object::from(report).serialize(), kId, items);
    ASSERT_TRUE(tls);
    EXPECT_EQ(*tls, "a report row exceeds the v1 row size limit; the report was not copied");
    EXPECT_TRUE(batch.ops().empty());
  });
}

TEST_F(ReportsTest, DeleteRemovesEverything) {
  run(kTlsKind, [&](v1::store::WriteBatch& batch, const prefetch::Prefetched& values) {
    std::vector<model::ReportItem> items;
    ASSERT_TRUE(import_tls_report(batch, values, v1::registry::Object::from(two_policy_report()).serialize(), kId,
                                  items));
  });
  ASSERT_FALSE(entries().empty());
  run(kTlsKind, [&](v1::store::WriteBatch& batch, const prefetch::Prefetched& values) {
    auto removed = delete_report(batch, values, kTlsKind, kId);
    ASSERT_TRUE(removed);
    EXPECT_TRUE(*removed);
  });
  EXPECT_TRUE(entries().empty());
  run(kTlsKind, [&](v1::store::WriteBatch& batch, const prefetch::Prefetched& values) {
    auto removed = delete_report(batch, values, kTlsKind, kId);
    ASSERT_TRUE(removed);
    EXPECT_FALSE(*removed);
  });
}

TEST_F(ReportsTest, UndecodableEarlierCopyFails) {
  v1::store::WriteBatch put;
  put.set(v1::store::RegistryClass(v1::store::RegistryObject{kTlsKind, kId}), v1::store::Bytes{0x07, 0x01});
  ASSERT_TRUE(store_.commit(put));
  run(kTlsKind, [&](v1::store::WriteBatch& batch, const prefetch::Prefetched& values) {
    std::vector<model::ReportItem> items;
    auto outcome =
        import_tls_report(batch, values, v1::registry::Object::from(two_policy_report()).serialize(), kId, items);
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error().error_class(), model::ErrorClass::Account);
    EXPECT_TRUE(batch.ops().empty());
  });
}

}  // namespace
}  // namespace target_v1::global::reports
