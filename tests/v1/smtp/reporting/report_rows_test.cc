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

schema::TlsReportPolicy policy(std::string domain, uint64_t successes) {
  schema::TlsReportPolicy p;
  p.policyType = schema::TlsPolicyType::sts;
  p.policyDomain = std::move(domain);
  p.mxHosts = {"mx.example.org"};
  p.totalSuccessfulSessions = successes;
  return p;
}

TEST(ReportRowsFields, EncodingsOfAbsentEmptyAndLongValues) {
  struct Case {
    std::optional<std::string> text;
    std::vector<uint8_t> prefix;
  } cases[] = {
      {std::nullopt, hex("00")},
      {std::string(), hex("01")},
      {std::string("ab"), hex("03 61 62")},
      {std::string(127, 'x'), hex("80 01 78")},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> out;
    write_optional_text(c.text, out);
    ASSERT_GE(out.size(), c.prefix.size());
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(c.prefix.size())), c.prefix);
  }
  std::vector<uint8_t> ips;
  write_optional_ip(std::nullopt, ips);
  schema::IpAddr v4;
  v4.bytes[0] = 192;
  v4.bytes[3] = 1;
  write_optional_ip(v4, ips);
  schema::IpAddr v6;
  v6.v6 = true;
  v6.bytes[15] = 1;
  write_optional_ip(v6, ips);
  EXPECT_EQ(ips, hex("00 04 C0000001 06 00000000000000000000000000000001"));
}

TEST(TlsRows, SuccessesFailuresAndIdentifiers) {
  schema::TlsInternalReport report;
  report.report.policies.push_back({0, policy("example.org", 5)});
  schema::TlsReportPolicy failing = policy("example.net", 0);
  schema::TlsFailureDetails detail;
  detail.resultType = schema::TlsResultType::certificateExpired;
  detail.receivingMxHostname = "mx";
  detail.failedSessionCount = 0;
  failing.failureDetails.push_back({0, detail});
  report.report.policies.push_back({1, failing});

  const uint64_t ids[] = {0x0102030405060708};
  auto rows = tls_report_rows(report, ids);
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->rows.size(), 2u) << "no successes row for a policy without successes";
  EXPECT_EQ(row_bytes(*rows, 0), hex("0102030405060708 00"));
  EXPECT_EQ(rows->rows[0].count, 5u);
  ASSERT_EQ(rows->policies.size(), 2u);
  EXPECT_EQ(rows->policies[0].first, 0x0102030405060708u);
  EXPECT_EQ(rows->policies[0].second.at(0), 0x00);
  // The second policy is known by the hash of its encoding, whatever its counts.
  const uint64_t hashed = platform::hash::xxh3_64(rows->policies[1].second);
  EXPECT_EQ(rows->policies[1].first, hashed);
  std::vector<uint8_t> expected;
  for (int s = 56; s >= 0; s -= 8) expected.push_back(static_cast<uint8_t>(hashed >> s));
  for (uint8_t b : hex("01 02 00 00 03 6D 78 00 00 00")) expected.push_back(b);
  EXPECT_EQ(row_bytes(*rows, 1), expected);
  EXPECT_EQ(rows->rows[1].count, 0u);

  schema::TlsInternalReport other;
  schema::TlsReportPolicy same = failing;
  same.totalSuccessfulSessions = 9;
  same.failureDetails.clear();
  other.report.policies.push_back({0, same});
  EXPECT_EQ(tls_report_rows(other, {})->policies[0].first, hashed);
}

TEST(TlsRows, TheShortFormAndTheLimit) {
  schema::TlsInternalReport report;
  schema::TlsReportPolicy p = policy("example.org", 0);
  schema::TlsFailureDetails detail;
  detail.failureReasonCode = "code";
  detail.additionalInformation = std::string(300, 'i');
  p.failureDetails.push_back({0, detail});
  report.report.policies.push_back({0, p});
  auto rows = tls_report_rows(report, {});
  ASSERT_TRUE(rows);
  // identifier, 01, result type, two absent addresses, four absent texts.
  EXPECT_EQ(row_bytes(*rows, 0).size(), 8u + 1 + 1 + 2 + 4);

  report.report.policies[0].value.failureDetails[0].value.receivingMxHostname = std::string(300, 'h');
  EXPECT_FALSE(tls_report_rows(report, {}));
}

schema::DmarcInternalReport dmarc_report(std::size_t comment_length) {
  schema::DmarcInternalReport report;
  report.domain = "example.org";
  schema::DmarcReportRecord record;
  record.count = 3;
  record.evaluatedDkim = 2;
  record.evaluatedSpf = 1;
  record.headerFrom = "example.org";
  record.envelopeFrom = "example.org";
  schema::DmarcPolicyOverrideReason reason;
  reason.comment = std::string(comment_length, 'c');
  record.policyOverrideReasons.push_back({0, reason});
  report.report.records.push_back({0, record});
  return report;
}

TEST(DmarcRows, SameTextsAndTheRowLimit) {
  // 10 bytes of fields and counts, the override's type, a two-byte length
  // and the comment: 233 comment bytes make 246.
  auto full = dmarc_report_rows(dmarc_report(233));
  ASSERT_TRUE(full);
  const std::vector<uint8_t> row = row_bytes(*full, 0);
  EXPECT_EQ(row.size(), 246u);
  EXPECT_EQ(std::vector<uint8_t>(row.begin(), row.begin() + 9), hex("00 21 00 00 00 00 01 00 EA"));
  EXPECT_EQ(full->rows[0].count, 3u);
  EXPECT_TRUE(full->policies.empty());

  auto shortened = dmarc_report_rows(dmarc_report(234));
  ASSERT_TRUE(shortened);
  EXPECT_EQ(row_bytes(*shortened, 0), hex("00 21 00 00 00 00 01 00 00 00 00 00"));

  schema::DmarcInternalReport too_long = dmarc_report(0);
  too_long.report.records[0].value.envelopeTo = std::string(300, 't');
  EXPECT_FALSE(dmarc_report_rows(too_long));

  // A DKIM result of the header's domain writes 00 for it.
  schema::DmarcInternalReport dkim = dmarc_report(0);
  dkim.report.records[0].value.policyOverrideReasons.clear();
  schema::DmarcDkimResult result;
  result.domain = "example.org";
  result.selector = "s1";
  result.result = 2;
  dkim.report.records[0].value.dkimResults.push_back({0, result});
  EXPECT_EQ(row_bytes(*dmarc_report_rows(dkim), 0), hex("00 21 00 00 00 00 00 01 00 02 7331 02 00 00 00"));
}

}  // namespace
}  // namespace v1::smtp::reporting
