#include "v1/smtp/reporting/report_rows.h"

#include "platform/codec/fixed.h"
#include "platform/codec/leb128.h"
#include "platform/hash/xxh3.h"
#include "v1/registry/descriptor.h"
#include "v1/registry/engine.h"

namespace v1::smtp::reporting {
namespace {

using registry::schema::DmarcReportRecord;
using registry::schema::TlsFailureDetails;

void raw(std::string_view s, std::vector<uint8_t>& out) { out.insert(out.end(), s.begin(), s.end()); }

void same_text(std::string_view text, std::string_view reference, std::vector<uint8_t>& out) {
  if (text == reference) {
    out.push_back(0);
    return;
  }
  platform::codec::put_leb128(out, text.size() + 1);
  raw(text, out);
}

void counted_text(std::string_view text, std::vector<uint8_t>& out) {
  platform::codec::put_leb128(out, text.size());
  raw(text, out);
}

}  // namespace

void write_optional_ip(const std::optional<registry::types::IpAddr>& ip, std::vector<uint8_t>& out) {
  if (!ip) {
    out.push_back(0);
    return;
  }
  out.push_back(ip->v6 ? 6 : 4);
  out.insert(out.end(), ip->bytes.begin(), ip->bytes.begin() + static_cast<std::ptrdiff_t>(ip->size()));
}

void write_optional_text(const std::optional<std::string>& text, std::vector<uint8_t>& out) {
  if (!text) {
    out.push_back(0);
    return;
  }
  platform::codec::put_leb128(out, text->size() + 1);
  raw(*text, out);
}

void write_tls_failure_row(const TlsFailureDetails& d, std::vector<uint8_t>& out, bool short_form) {
  out.push_back(static_cast<uint8_t>(d.resultType));
  write_optional_ip(d.sendingMtaIp, out);
  write_optional_ip(d.receivingIp, out);
  write_optional_text(d.receivingMxHostname, out);
  write_optional_text(d.receivingMxHelo, out);
  write_optional_text(short_form ? std::nullopt : d.failureReasonCode, out);
  write_optional_text(short_form ? std::nullopt : d.additionalInformation, out);
}

void write_dmarc_record_row(const DmarcReportRecord& r, std::string_view domain, std::vector<uint8_t>& out,
                            bool short_form) {
  const auto optional = [&](const std::optional<std::string>& text) {
    write_optional_text(short_form ? std::nullopt : text, out);
  };
  out.push_back(static_cast<uint8_t>(r.evaluatedDisposition));
  out.push_back(static_cast<uint8_t>((r.evaluatedDkim << 4) | (r.evaluatedSpf & 0x0F)));
  write_optional_ip(r.sourceIp, out);
  same_text(r.headerFrom, domain, out);
  same_text(r.envelopeFrom, r.headerFrom, out);
  write_optional_text(r.envelopeTo, out);
  platform::codec::put_leb128(out, r.policyOverrideReasons.size());
  for (const auto& item : r.policyOverrideReasons) {
    out.push_back(static_cast<uint8_t>(item.value.overrideType));
    optional(item.value.comment);
  }
  platform::codec::put_leb128(out, r.dkimResults.size());
  for (const auto& item : r.dkimResults) {
    same_text(item.value.domain, r.headerFrom, out);
    counted_text(item.value.selector, out);
    out.push_back(static_cast<uint8_t>(item.value.result));
    optional(item.value.humanResult);
  }
  platform::codec::put_leb128(out, r.spfResults.size());
  for (const auto& item : r.spfResults) {
    same_text(item.value.domain, r.envelopeFrom, out);
    out.push_back(static_cast<uint8_t>(item.value.scope));
    out.push_back(static_cast<uint8_t>(item.value.result));
    optional(item.value.humanResult);
  }
  platform::codec::put_leb128(out, r.extensions.size());
  for (const auto& item : r.extensions) {
    counted_text(item.value.name, out);
    counted_text(item.value.definition, out);
  }
}

std::vector<uint8_t> tls_policy_key(const registry::schema::TlsReportPolicy& policy) {
  registry::schema::TlsReportPolicy bare;
  bare.policyType = policy.policyType;
  bare.policyStrings = policy.policyStrings;
  bare.policyDomain = policy.policyDomain;
  bare.mxHosts = policy.mxHosts;
  static const registry::desc::TypeDesc* const kType = registry::desc::find_type("TlsReportPolicy");
  registry::pickle::Writer w = registry::pickle::Writer::for_value();
  registry::engine::encode(*kType, &bare, w);
  return w.take();
}

std::optional<ReportRows> tls_report_rows(const registry::schema::TlsInternalReport& report,
                                          std::span<const uint64_t> identifiers) {
  ReportRows out;
  std::size_t next_identifier = 0;
  for (const auto& item : report.report.policies) {
    const auto& policy = item.value;
    std::vector<uint8_t> key = tls_policy_key(policy);
    const uint64_t id =
        next_identifier < identifiers.size() ? identifiers[next_identifier++] : platform::hash::xxh3_64(key);
    out.policies.emplace_back(id, std::move(key));
    if (policy.totalSuccessfulSessions != 0) {
      const std::size_t start = out.bytes.size();
      platform::codec::put_u64_be(out.bytes, id);
      out.bytes.push_back(0x00);
      out.rows.push_back({start, out.bytes.size(), policy.totalSuccessfulSessions});
    }
    for (const auto& detail : policy.failureDetails) {
      const std::size_t start = out.bytes.size();
      platform::codec::put_u64_be(out.bytes, id);
      out.bytes.push_back(0x01);
      const std::size_t rest = out.bytes.size();
      write_tls_failure_row(detail.value, out.bytes, false);
      if (out.bytes.size() - start > kMaxRowSize) {
        out.bytes.resize(rest);
        write_tls_failure_row(detail.value, out.bytes, true);
        if (out.bytes.size() - start > kMaxRowSize) return std::nullopt;
      }
      out.rows.push_back({start, out.bytes.size(), detail.value.failedSessionCount});
    }
  }
  return out;
}

std::optional<ReportRows> dmarc_report_rows(const registry::schema::DmarcInternalReport& report) {
  ReportRows out;
  for (const auto& item : report.report.records) {
    const std::size_t start = out.bytes.size();
    write_dmarc_record_row(item.value, report.domain, out.bytes, false);
    if (out.bytes.size() - start > kMaxRowSize) {
      out.bytes.resize(start);
      write_dmarc_record_row(item.value, report.domain, out.bytes, true);
      if (out.bytes.size() - start > kMaxRowSize) return std::nullopt;
    }
    out.rows.push_back({start, out.bytes.size(), item.value.count});
  }
  return out;
}

}  // namespace v1::smtp::reporting
