#include "adapter_v1/report_rows.h"

#include "platform/hash/xxh3.h"
#include "v1/registry/descriptor_decls.h"
#include "v1/registry/engine.h"
#include "v1/registry/pickle/writer.h"

namespace adapter_v1::report_rows {
namespace {

using v1::registry::schema::DmarcReportRecord;
using v1::registry::schema::TlsFailureDetails;
using v1::registry::schema::TlsReportPolicy;

void put_text(std::string_view text, std::vector<uint8_t>& out) { out.insert(out.end(), text.begin(), text.end()); }

void write_counted_text(std::string_view text, std::vector<uint8_t>& out) {
  write_leb128(text.size(), out);
  put_text(text, out);
}

void write_same_text(const std::string& text, const std::string& reference, std::vector<uint8_t>& out) {
  if (text == reference) {
    out.push_back(0);
    return;
  }
  write_leb128(uint64_t{text.size()} + 1, out);
  put_text(text, out);
}

uint8_t byte_of(uint16_t position) { return static_cast<uint8_t>(position); }

std::vector<uint8_t> policy_encoding(const TlsReportPolicy& policy) {
  TlsReportPolicy bare;
  bare.policyType = policy.policyType;
  bare.policyStrings = policy.policyStrings;
  bare.policyDomain = policy.policyDomain;
  bare.mxHosts = policy.mxHosts;
  auto w = v1::registry::pickle::Writer::for_value();
  v1::registry::engine::encode(v1::registry::desc::gen::t_struct_TlsReportPolicy, &bare, w);
  return w.take();
}

}  // namespace

void write_leb128(uint64_t value, std::vector<uint8_t>& out) {
  while (value >= 0x80) {
    out.push_back(static_cast<uint8_t>(value | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<uint8_t>(value));
}

void write_optional_ip(const std::optional<v1::registry::schema::IpAddr>& ip, std::vector<uint8_t>& out) {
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
  write_leb128(uint64_t{text->size()} + 1, out);
  put_text(*text, out);
}

void write_tls_failure_row(const TlsFailureDetails& d, std::vector<uint8_t>& out, bool short_form) {
  out.push_back(byte_of(d.resultType));
  write_optional_ip(d.sendingMtaIp, out);
  write_optional_ip(d.receivingIp, out);
  write_optional_text(d.receivingMxHostname, out);
  write_optional_text(d.receivingMxHelo, out);
  write_optional_text(short_form ? std::nullopt : d.failureReasonCode, out);
  write_optional_text(short_form ? std::nullopt : d.additionalInformation, out);
}

void write_dmarc_record_row(const DmarcReportRecord& r, const std::string& domain, std::vector<uint8_t>& out,
                            bool short_form) {
  auto human = [&](const std::optional<std::string>& text) { write_optional_text(short_form ? std::nullopt : text, out); };
  out.push_back(byte_of(r.evaluatedDisposition));
  out.push_back(static_cast<uint8_t>((byte_of(r.evaluatedDkim) << 4) | (byte_of(r.evaluatedSpf) & 0x0F)));
  write_optional_ip(r.sourceIp, out);
  write_same_text(r.headerFrom, domain, out);
  write_same_text(r.envelopeFrom, r.headerFrom, out);
  write_optional_text(r.envelopeTo, out);
  write_leb128(r.policyOverrideReasons.size(), out);
  for (const auto& item : r.policyOverrideReasons) {
    out.push_back(byte_of(item.value.overrideType));
    human(item.value.comment);
  }
  write_leb128(r.dkimResults.size(), out);
  for (const auto& item : r.dkimResults) {
    write_same_text(item.value.domain, r.headerFrom, out);
    write_counted_text(item.value.selector, out);
    out.push_back(byte_of(item.value.result));
    human(item.value.humanResult);
  }
  write_leb128(r.spfResults.size(), out);
  for (const auto& item : r.spfResults) {
    write_same_text(item.value.domain, r.envelopeFrom, out);
    out.push_back(byte_of(item.value.scope));
    out.push_back(byte_of(item.value.result));
    human(item.value.humanResult);
  }
  write_leb128(r.extensions.size(), out);
  for (const auto& item : r.extensions) {
    write_counted_text(item.value.name, out);
    write_counted_text(item.value.definition, out);
  }
}

std::optional<ReportRows> tls_rows(const v1::registry::schema::TlsInternalReport& report,
                                   std::span<const uint64_t> identifiers) {
  ReportRows out;
  std::size_t next_identifier = 0;
  for (const auto& item : report.report.policies) {
    const TlsReportPolicy& policy = item.value;
    std::vector<uint8_t> encoding = policy_encoding(policy);
    const uint64_t id =
        next_identifier < identifiers.size() ? identifiers[next_identifier++] : platform::hash::xxh3_64(encoding);
    out.policies.emplace_back(id, std::move(encoding));
    auto write_identifier = [&] {
      for (int s = 56; s >= 0; s -= 8) out.bytes.push_back(static_cast<uint8_t>(id >> s));
    };
    if (policy.totalSuccessfulSessions != 0) {
      const std::size_t start = out.bytes.size();
      write_identifier();
      out.bytes.push_back(0);
      out.rows.push_back({start, out.bytes.size(), policy.totalSuccessfulSessions});
    }
    for (const auto& detail : policy.failureDetails) {
      const std::size_t start = out.bytes.size();
      write_identifier();
      out.bytes.push_back(1);
      const std::size_t body = out.bytes.size();
      write_tls_failure_row(detail.value, out.bytes, false);
      if (out.bytes.size() - start > kMaxRowSize) {
        out.bytes.resize(body);
        write_tls_failure_row(detail.value, out.bytes, true);
        if (out.bytes.size() - start > kMaxRowSize) return std::nullopt;
      }
      out.rows.push_back({start, out.bytes.size(), detail.value.failedSessionCount});
    }
  }
  return out;
}

std::optional<ReportRows> dmarc_rows(const v1::registry::schema::DmarcInternalReport& report) {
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

}  // namespace adapter_v1::report_rows
