// The aggregate rows of the outbound DMARC and TLS reports a server is still
// collecting: each row is a short byte string describing one combination of
// results, counted how often it occurred; a TLS policy is stored once under
// a 64-bit identifier.
//
//   optional ip   := 00 | 04 addr:4 | 06 addr:16
//   optional text := 00 | leb128(len + 1) bytes
//   same text     := 00 (equal to the reference) | leb128(len + 1) bytes
//   counted text  := leb128(len) bytes
//   list          := leb128(count) entries
//   TLS success   := policy_id:8be 00                                   count: totalSuccessfulSessions
//   TLS failure   := policy_id:8be 01 resultType:u8 sendingMtaIp:ip receivingIp:ip
//                    mxHostname:opt mxHelo:opt failureReasonCode:opt additionalInformation:opt
//                                                                       count: failedSessionCount
//   DMARC record  := disposition:u8 (dkim << 4 | spf):u8 sourceIp:ip headerFrom:same(domain)
//                    envelopeFrom:same(headerFrom) envelopeTo:opt
//                    list(overrideType:u8 comment:opt)
//                    list(domain:same(headerFrom) selector:counted result:u8 humanResult:opt)
//                    list(domain:same(envelopeFrom) scope:u8 result:u8 humanResult:opt)
//                    list(name:counted definition:counted)              count: count
//
// A row holds at most 246 bytes. A longer row is written again in its short
// form (a failure row's last two texts, a DMARC row's comments and human
// results, as 00); a short form still too long fails the whole report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "v1/registry/schema/dmarc_report.h"
#include "v1/registry/schema/tls_report.h"

namespace v1::smtp::reporting {

inline constexpr std::size_t kMaxRowSize = 246;

struct ReportRows {
  struct Row {
    std::size_t start = 0;
    std::size_t end = 0;
    uint64_t count = 0;
    friend bool operator==(const Row&, const Row&) = default;
  };
  std::vector<uint8_t> bytes;
  std::vector<Row> rows;
  // TLS: (identifier, policy key) per policy in report order.
  std::vector<std::pair<uint64_t, std::vector<uint8_t>>> policies;
};

// The policy key of a TLS policy: 0x00, then the stored form of the policy
// with both session totals 0 and no failure details.
std::vector<uint8_t> tls_policy_key(const registry::schema::TlsReportPolicy& policy);

// The rows of a TLS report; the policies take the identifiers in order, the
// others the XXH3-64 hash of their key. Nothing when a row does not fit.
std::optional<ReportRows> tls_report_rows(const registry::schema::TlsInternalReport& report,
                                          std::span<const uint64_t> identifiers);

// The rows of a DMARC report, one per record. Nothing when a row does not fit.
std::optional<ReportRows> dmarc_report_rows(const registry::schema::DmarcInternalReport& report);

void write_optional_ip(const std::optional<registry::types::IpAddr>& ip, std::vector<uint8_t>& out);
void write_optional_text(const std::optional<std::string>& text, std::vector<uint8_t>& out);
void write_tls_failure_row(const registry::schema::TlsFailureDetails& detail, std::vector<uint8_t>& out,
                           bool short_form);
void write_dmarc_record_row(const registry::schema::DmarcReportRecord& record, std::string_view domain,
                            std::vector<uint8_t>& out, bool short_form);

}  // namespace v1::smtp::reporting
