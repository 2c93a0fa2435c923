// The aggregate rows of internal DMARC and TLS reports, byte for byte.
#include "adapter_v1/report_rows.h"

#include <gtest/gtest.h>

#include "platform/hash/xxh3.h"
#include "support/hex.h"

namespace adapter_v1::report_rows {
namespace {

namespace schema = v1::registry::schema;
using support::hex;

std::vector<uint8_t> row_bytes(const ReportRows& rows, std::size_t i) {
  return {rows.bytes.begin() + static_cast<std::ptrdiff_t>(rows.rows.at(i).start),
          rows.bytes.begin() + static_cast<std::ptrdiff_t>(rows.rows.at(i).end)};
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
  auto rows = tls_rows(report, ids);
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
  EXPECT_EQ(tls_rows(other, {})->policies[0].first, hashed);
}

TEST(TlsRows, TheShortFormAndTheLimit) {
  schema::TlsInternalReport report;
  schema::TlsReportPolicy p = policy("example.org", 0);
  schema::TlsFailureDetails detail;
  detail.failureReasonCode = "code";
  detail.additionalInformation = std::string(300, 'i');
  p.failureDetails.push_back({0, detail});
  report.report.policies.push_back({0, p});
  auto rows = tls_rows(report, {});
  ASSERT_TRUE(rows);
  // identifier, 01, result type, two absent addresses, four absent texts.
  EXPECT_EQ(row_bytes(*rows, 0).size(), 8u + 1 + 1 + 2 + 4);

  report.report.policies[0].value.failureDetails[0].value.receivingMxHostname = std::string(300, 'h');
  EXPECT_FALSE(tls_rows(report, {}));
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
  auto full = dmarc_rows(dmarc_report(233));
  ASSERT_TRUE(full);
  const std::vector<uint8_t> row = row_bytes(*full, 0);
  EXPECT_EQ(row.size(), 246u);
  EXPECT_EQ(std::vector<uint8_t>(row.begin(), row.begin() + 9), hex("00 21 00 00 00 00 01 00 EA"));
  EXPECT_EQ(full->rows[0].count, 3u);
  EXPECT_TRUE(full->policies.empty());

  auto shortened = dmarc_rows(dmarc_report(234));
  ASSERT_TRUE(shortened);
  EXPECT_EQ(row_bytes(*shortened, 0), hex("00 21 00 00 00 00 01 00 00 00 00 00"));

  schema::DmarcInternalReport too_long = dmarc_report(0);
  too_long.report.records[0].value.envelopeTo = std::string(300, 't');
  EXPECT_FALSE(dmarc_rows(too_long));

  // A DKIM result of the header's domain writes 00 for it.
  schema::DmarcInternalReport dkim = dmarc_report(0);
  dkim.report.records[0].value.policyOverrideReasons.clear();
  schema::DmarcDkimResult result;
  result.domain = "example.org";
  result.selector = "s1";
  result.result = 2;
  dkim.report.records[0].value.dkimResults.push_back({0, result});
  EXPECT_EQ(row_bytes(*dmarc_rows(dkim), 0), hex("00 21 00 00 00 00 00 01 00 02 7331 02 00 00 00"));
}

}  // namespace
}  // namespace adapter_v1::report_rows
