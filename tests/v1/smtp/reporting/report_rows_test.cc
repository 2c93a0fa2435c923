#include "v1/smtp/reporting/report_rows.h"

#include <gtest/gtest.h>

#include "platform/hash/xxh3.h"
#include "support/hex.h"

namespace v1::smtp::reporting {
namespace {

using support::hex;
namespace schema = v1::registry::schema;

std::vector<uint8_t> row_bytes(const ReportRows& rows, std::size_t i) {
  return std::vector<uint8_t>(rows.bytes.begin() + static_cast<std::ptrdiff_t>(rows.rows[i].start),
                              rows.bytes.begin() + static_cast<std::ptrdiff_t>(rows.rows[i].end));
}

schema::TlsInternalReport tls_report() {
  schema::TlsReportPolicy a;
  a.policyType = schema::TlsPolicyType::sts;
  a.policyDomain = "a.org";
  a.totalSuccessfulSessions = 3;
  schema::TlsFailureDetails d;
  d.resultType = schema::TlsResultType::certificateExpired;
  d.receivingMxHostname = "mx.a.org";
  d.receivingIp = registry::types::IpAddr{false, {10, 0, 0, 1}};
  d.failedSessionCount = 2;
  a.failureDetails.push_back({0, d});
  schema::TlsReportPolicy b;
  b.policyDomain = "b.org";
  schema::TlsInternalReport r;
  r.report.policies = {{0, a}, {1, b}};
  return r;
}

TEST(ReportRows, TlsRowsByteForByte) {
  const auto r = tls_report();
  const uint64_t ids[] = {9, 10};
  auto rows = tls_report_rows(r, ids);
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->rows.size(), 2u);
  EXPECT_EQ(row_bytes(*rows, 0), hex("0000000000000009 00"));
  EXPECT_EQ(rows->rows[0].count, 3u);
  EXPECT_EQ(row_bytes(*rows, 1), hex("0000000000000009 01 02 00 040A000001 09 6D782E612E6F7267 00 00 00"));
  EXPECT_EQ(rows->rows[1].count, 2u);
  ASSERT_EQ(rows->policies.size(), 2u);
  EXPECT_EQ(rows->policies[0].first, 9u);
  EXPECT_EQ(rows->policies[1].first, 10u);
  EXPECT_EQ(rows->policies[0].second.front(), 0x00);
  // The key leaves out the totals and the failure details.
  auto bare = r.report.policies[0].value;
  bare.totalSuccessfulSessions = 0;
  bare.failureDetails.clear();
  EXPECT_EQ(tls_policy_key(bare), rows->policies[0].second);
}

TEST(ReportRows, TlsPoliciesWithoutIdentifierAreHashed) {
  const auto r = tls_report();
  const uint64_t ids[] = {9};
  auto rows = tls_report_rows(r, ids);
  ASSERT_TRUE(rows);
  EXPECT_EQ(rows->policies[0].first, 9u);
  EXPECT_EQ(rows->policies[1].first, platform::hash::xxh3_64(rows->policies[1].second));
}

TEST(ReportRows, TlsShortFormAndLimit) {
  auto r = tls_report();
  auto& detail = r.report.policies[0].value.failureDetails[0].value;
  detail.additionalInformation = std::string(300, 'x');
  auto rows = tls_report_rows(r, {});
  ASSERT_TRUE(rows);
  // The last two texts are dropped.
  EXPECT_EQ(row_bytes(*rows, 1).size(), 8u + 1 + 1 + 1 + 5 + 9 + 1 + 1 + 1);
  detail.receivingMxHelo = std::string(240, 'h');
  EXPECT_FALSE(tls_report_rows(r, {}));
}

TEST(ReportRows, DmarcRowByteForByte) {
  schema::DmarcReportRecord rec;
  rec.evaluatedDisposition = schema::DmarcActionDisposition::quarantine;  // 2
  rec.evaluatedDkim = schema::DmarcResult::fail;                        // 1
  rec.evaluatedSpf = schema::DmarcResult::pass;                         // 0
  rec.sourceIp = registry::types::IpAddr{false, {192, 0, 2, 1}};
  rec.headerFrom = "ex.org";
  rec.envelopeFrom = "ex.org";
  rec.count = 5;
  schema::DmarcDkimResult dkim;
  dkim.domain = "ex.org";
  dkim.selector = "s1";
  dkim.result = 1;
  dkim.humanResult = "ok";
  rec.dkimResults.push_back({0, dkim});
  schema::DmarcSpfResult spf;
  spf.domain = "other.org";
  spf.scope = 1;
  spf.result = 2;
  rec.spfResults.push_back({0, spf});
  schema::DmarcInternalReport report;
  report.domain = "ex.org";
  report.report.records.push_back({0, rec});
  auto rows = dmarc_report_rows(report);
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->rows.size(), 1u);
  EXPECT_EQ(rows->rows[0].count, 5u);
  EXPECT_TRUE(rows->policies.empty());
  EXPECT_EQ(row_bytes(*rows, 0), hex("02 10 04C0000201 00 00 00"
                                     "00"                        // no override reasons
                                     "01 00 02 7331 01 03 6F6B"  // dkim: same domain, "s1", pass, "ok"
                                     "01 0A 6F746865722E6F7267 01 02 00"  // spf: "other.org", mailFrom, pass
                                     "00"));
  // Too long: the human results go; then nothing fits.
  report.report.records[0].value.dkimResults[0].value.humanResult = std::string(250, 'h');
  rows = dmarc_report_rows(report);
  ASSERT_TRUE(rows);
  EXPECT_EQ(row_bytes(*rows, 0)[17], 0x00);  // the DKIM human result
  report.report.records[0].value.envelopeTo = std::string(250, 't');
  EXPECT_FALSE(dmarc_report_rows(report));
}

}  // namespace
}  // namespace v1::smtp::reporting
