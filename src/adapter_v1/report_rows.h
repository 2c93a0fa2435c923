// The aggregate rows of an internal DMARC or TLS report as version 1 keeps
// them: each row a short byte string describing one combination of results,
// with its count; each TLS policy stored once under a 64-bit identifier.
//
//   byte           an enumeration value's index in its v1 enumeration
//   optional ip    00 | 04 addr[4] | 06 addr[16]
//   optional text  00 | leb128(length + 1) bytes
//   same text      00 when equal to a reference | leb128(length + 1) bytes
//   counted text   leb128(length) bytes
//   list           leb128(count) entries
//   identifier     u64be
//
//   TLS successes  identifier 00                                count: totalSuccessfulSessions
//   TLS failure    identifier 01 resultType sendingMtaIp receivingIp
//                  receivingMxHostname receivingMxHelo failureReasonCode
//                  additionalInformation (optional texts)       count: failedSessionCount
//   DMARC record   evaluatedDisposition, (evaluatedDkim << 4 | evaluatedSpf),
//                  sourceIp, headerFrom (same as the report's domain),
//                  envelopeFrom (same as headerFrom), envelopeTo,
//                  policyOverrideReasons (overrideType, comment),
//                  dkimResults (domain same as headerFrom, selector counted,
//                  result, humanResult), spfResults (domain same as
//                  envelopeFrom, scope, result, humanResult),
//                  extensions (name, definition counted)        count: count
//
// A row holds at most 246 bytes. One that is longer is written again in its
// short form (the last two texts of a TLS failure, and every comment and
// human result of a DMARC record, written absent); one still longer makes
// the whole conversion give nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "v1/registry/schema/dmarc_report.h"
#include "v1/registry/schema/tls_report.h"

namespace adapter_v1::report_rows {

inline constexpr std::size_t kMaxRowSize = 246;

struct Row {
  std::size_t start = 0;
  std::size_t end = 0;
  uint64_t count = 0;
  friend bool operator==(const Row&, const Row&) = default;
};

struct ReportRows {
  std::vector<uint8_t> bytes;
  std::vector<Row> rows;
  // TLS only, one per policy in report order: identifier and encoding
  // (00 and the policy's stored form with its session totals zeroed and no
  // failure details).
  std::vector<std::pair<uint64_t, std::vector<uint8_t>>> policies;
};

// The identifiers are taken in order, one per policy; a policy beyond them
// is identified by the XXH3-64 hash of its encoding.
std::optional<ReportRows> tls_rows(const v1::registry::schema::TlsInternalReport& report,
                                   std::span<const uint64_t> identifiers);
std::optional<ReportRows> dmarc_rows(const v1::registry::schema::DmarcInternalReport& report);

void write_leb128(uint64_t value, std::vector<uint8_t>& out);
void write_optional_ip(const std::optional<v1::registry::schema::IpAddr>& ip, std::vector<uint8_t>& out);
void write_optional_text(const std::optional<std::string>& text, std::vector<uint8_t>& out);
// Everything of a failure row after its identifier and 01.
void write_tls_failure_row(const v1::registry::schema::TlsFailureDetails& detail, std::vector<uint8_t>& out,
                           bool short_form);
void write_dmarc_record_row(const v1::registry::schema::DmarcReportRecord& record, const std::string& domain,
                            std::vector<uint8_t>& out, bool short_form);

}  // namespace adapter_v1::report_rows
