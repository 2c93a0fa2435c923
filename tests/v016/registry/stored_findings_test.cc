// Findings of stored values that no JSON text can give: floating-point
// numbers that are not numbers or infinite, and empty texts inside sets
// (the JSON reader refuses an empty key). The case tables beside this file
// (tests/fixtures/registry/v016/spam_*.toml, security.toml, asn.toml, ...)
// cover everything JSON can say.
#include <gtest/gtest.h>

#include <limits>

#include "generic/registry/types/datetime.h"
#include "kind_test_util.h"

namespace v016::registry {
namespace {

using testing::decode;
using testing::findings;

struct FindingCase {
  const char* what;
  const char* kind;
  std::string stored;
  std::vector<std::string> findings;
};

TEST(StoredFindingsTest, ValuesJsonCannotGive) {
  // The bit patterns of special floating-point numbers as stored (LEB128).
  const std::string nan = " 80 80 80 80 80 80 80 FC 7F ";
  const std::string pos_inf = " 80 80 80 80 80 80 80 F8 7F ";
  const std::string neg_inf = " 80 80 80 80 80 80 80 F8 FF 01 ";
  const std::string neg_zero = " 80 80 80 80 80 80 80 80 80 01 ";
  const std::string max_text = "'" + types::format_datetime(std::numeric_limits<std::int64_t>::max()) + "'";
  const FindingCase cases[] = {
      {"a temperature that is not a number exceeds the maximum only", "AiModel",
       "00 01 6E 00 " + nan + " 01 6D C0 A9 07 00 01 75 00 00",
       {"Property 'temperature' exceeds maximum value of 1"}},
      {"a tag score that is not a number", "SpamTag", "00 00 01 74 " + nan,
       {"Property 'score' exceeds maximum value of 999999"}},
      {"an infinite tag score", "SpamTag", "00 00 01 74 " + pos_inf,
       {"Property 'score' exceeds maximum value of 999999"}},
      {"a negative infinite tag score is below the minimum only", "SpamTag", "00 00 01 74 " + neg_inf,
       {"Property 'score' is below minimum value of -999999"}},
      {"a Pyzor ratio that is not a number", "SpamPyzor", "00 05 01 01 68 F9 BE 01 " + nan + " 88 27 0A",
       {"Property 'ratio' exceeds maximum value of 1"}},
      {"a spam score that is not a number", "SpamSettings", "00 01 01 00 00 00 " + nan + " 01 00",
       {"Property 'scoreSpam' exceeds maximum value of 100"}},
      {"an LLM temperature that is not a number", "SpamLlm",
       "00 01 02 01 61 01 62 00 00 00 00 01 01 70 01 2C " + nan,
       {"Property 'temperature' exceeds maximum value of 1"}},
      {"model rates that are not a number or minus zero pass", "SpamClassifier",
       "00 00" + nan + neg_zero + "04 00 00 01 01 01 02 01 80 E0 E2 F7 39 64 64 80 08 01 80 DC CC 14 01",
       {}},
      {"each empty banned path", "Security", "00 00 00 00 00 00 00 02 00 00 00 00",
       {"Property 'scanBanPaths' is required", "Property 'scanBanPaths' is required"}},
      {"an empty content type", "SpamFileExtension", "00 01 61 00 00 00 02 00 01 62",
       {"Property 'contentTypes' is required"}},
      {"an empty ASN address", "Asn", "00 01 00 00 00 01 00 00 00 00", {"Property 'asnUrls' is required"}},
      {"each empty MTA-STS host name", "MtaSts", "00 80 88 B2 A0 02 01 02 00 00",
       {"Property 'mxHosts' is required", "Property 'mxHosts' is required"}},
      {"the largest date-times of a masked address", "MaskedEmail",
       "00 01 01 01 65 00 00 7F FF FF FF FF FF FF FF 00 01 7F FF FF FF FF FF FF FF 00",
       {"Invalid value " + max_text + " for property 'createdAt'", "Invalid value " + max_text + " for property 'expiresAt'"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(findings(decode(c.kind, c.stored)), c.findings);
  }
}

// DMARC reports (tables dmarc_internal_report.toml, dmarc_external_report.toml):
// empty set members and the largest date, which no JSON text gives, are
// reported where their fields stand: the outgoing report's addresses before
// the report, the received report's recipients after it.
TEST(StoredFindingsTest, DmarcReportsInFieldOrder) {
  const std::string version = " 80 80 80 80 80 80 80 F8 3F ";
  const std::string date = " 00 00 00 00 65 92 00 80 ";
  const std::string last_date = " 7F FF FF FF FF FF FF FF ";
  // orgName "o", email "e", no extra contact, reportId "r", then the period.
  const std::string report_head = version + "01 6F 01 65 00 01 72" + date;
  // errors {""}, policyDomain "p", no version, four enumerations, testing
  // mode, no options, rows or extensions, no generator, policyNp and
  // policyDiscoveryMethod unspecified.
  const std::string report_tail = "01 00 01 70 00 00 00 00 00 00 00 00 00 00 03 02";
  const std::string max_text = "'" + types::format_datetime(std::numeric_limits<std::int64_t>::max()) + "'";
  const FindingCase cases[] = {
      {"an outgoing report", "DmarcInternalReport",
       "01 02 00 01 61 00" + report_head + last_date + report_tail + " 00" + date + date,
       {"Property 'rua' is required", "Invalid value " + max_text + " for property 'dateRangeEnd'",
        "Property 'errors' is required", "Property 'domain' is required"}},
      {"a received report", "DmarcExternalReport",
       "01" + report_head + date + report_tail + " 01 61 01 73 02 01 62 00" + date + last_date + "00",
       {"Property 'errors' is required", "Property 'to' is required",
        "Invalid value " + max_text + " for property 'expiresAt'"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(findings(decode(c.kind, c.stored)), c.findings);
  }
}

// The largest date-time, which no date text reaches, and empty set members,
// which the set reader refuses.
TEST(StoredFindingsTest, LargestDatesAndEmptyMembers) {
  const std::string max = " 7F FF FF FF FF FF FF FF ";
  const auto invalid = [](const char* property) {
    return "Invalid value '" + types::format_datetime(INT64_MAX) + "' for property '" + property + "'";
  };
  const FindingCase cases[] = {
      {"a blocked address: 0.0.0.0, then both dates", "BlockedIp",
       "00 04 00 00 00 00 FF FF FF FF 04" + max + "01" + max,
       {"Invalid value '0.0.0.0' for property 'address'", invalid("createdAt"), invalid("expiresAt")}},
      {"a cluster node without host name", "ClusterNode", "00 01 00" + max + "00",
       {"Property 'hostname' is required", invalid("lastRenewal")}},
      {"a log entry", "Log", "00" + max + "00 00 01 78", {invalid("timestamp")}},
      {"a public key's creation", "PublicKey", "00 00 01 6B 01 64" + max + "00 00", {invalid("createdAt")}},
      {"two empty alternative names of a certificate", "Certificate",
       "00 00 01 43 00 01 6B 03 00 01 61 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01 49",
       {"Property 'subjectAlternativeNames' is required", "Property 'subjectAlternativeNames' is required"}},
      {"an empty recipient of the contact form, then an empty subject", "HttpForm",
       "00 01 00 01 66 00 00 00 00 01 6E 00 00 00 00 01",
       {"Property 'deliverTo' is required", "Property 'defaultSubject' is required"}},
      {"an empty contact of an OAuth client", "OAuthClient", "00 01 63 00 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00",
       {"Property 'contacts' is required"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(findings(decode(c.kind, c.stored)), c.findings);
  }
}

// The JSON reader never repeats a network; a stored list may, and keeps it.
TEST(StoredFindingsTest, StoredNetworksKeepTheirRepeats) {
  const char* stored =
      "00 01 64 01 73 00 00 00 00 00 00 00 00 00 00 02 04 0A 00 00 01 FF FF FF FF 04 0A 00 00 01 FF FF FF FF";
  for (const char* kind : {"ApiKey", "AppPassword"}) {
    SCOPED_TRACE(kind);
    const auto object = decode(kind, stored);
    EXPECT_EQ(object.encode(), testing::hex(stored));
    EXPECT_EQ(Object(object).to_value().to_json()["allowedIps"].dump(), R"({"10.0.0.1":true})");
  }
}


// Actions, tasks, domains and system settings (tables action.toml, task.toml,
// domain.toml, system_settings.toml): empty set members, unset dates and
// networks of prefix 0, which no JSON text gives, in field order.
TEST(StoredFindingsTest, ActionsTasksDomainsAndSettings) {
  const std::string pending = " 00 00 00 00 00 65 53 F1 00 00 00 00 00 65 53 F1 3C ";
  const std::string last_date = " 7F FF FF FF FF FF FF FF ";
  const std::string max_text = "'" + types::format_datetime(std::numeric_limits<std::int64_t>::max()) + "'";
  const std::string zeros16 = " 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 ";
  const FindingCase cases[] = {
      {"each empty recipient of a DMARC troubleshooting run, before its empty message", "Action",
       "00 05 04 01 02 03 04 01 65 01 6D 02 00 00 01 00 01 73 00 01 74 00 00 00 00 00 00 00 00 00 00 00 00 00",
       {"Property 'to' is required", "Property 'to' is required", "Property 'message' is required"}},
      {"an empty recipient of a spam classification", "Action",
       "00 06 01 6D 04 01 02 03 04 01 65 00 01 01 66 00 02 01 72 00 00 00 00",
       {"Property 'envRcptTo' is required"}},
      {"a thread merge: unset account, empty name, an empty message id", "Task",
       "00 06 FF FF FF FF FF FF FF FF FF 01 00 02 01 61 00" + pending,
       {"Property 'accountId' is required", "Property 'threadName' is required", "Property 'messageIds' is required"}},
      {"a pending status with the largest dates", "Task", "00 07 05 00" + last_date + last_date,
       {"Invalid value " + max_text + " for property 'createdAt'", "Invalid value " + max_text + " for property 'due'"}},
      {"an empty recipient of a scheduling message", "Task",
       "00 05 01 01 66 01 00 00 01 69 01 73 01 02" + pending, {"Property 'to' is required"}},
      {"each empty alias of a domain", "Domain",
       "01 01 61 02 00 00 01 00 00 00 00 66 32 2E C0 00 00 00 01 00 00 00 00 00 00 00 00",
       {"Property 'aliases' is required", "Property 'aliases' is required"}},
      {"an empty alternative name of a certificate", "Domain",
       "01 01 61 00 01 00 00 00 00 66 32 2E C0 00 00 01 01 01 00 01 00 00 00 00 00 00 00 00 00",
       {"Property 'subjectAlternativeNames' is required"}},
      {"the IPv4 network of prefix 0 is invalid, the IPv6 one passes", "SystemSettings",
       "00 01 68 01 00 00 80 40 02 04 00 00 00 00 00 00 00 00 06" + zeros16 + zeros16 + "00 00 00",
       {"Invalid value '0.0.0.0/0' for property 'proxyTrustedNetworks'"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(findings(decode(c.kind, c.stored)), c.findings);
  }
}

}  // namespace
}  // namespace v016::registry
