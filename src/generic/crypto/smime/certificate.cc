#include "generic/crypto/smime/certificate.h"

namespace generic::crypto::smime {

namespace {

using der::Reader;

// The OID octets of the extensions read here.
constexpr std::uint8_t kOidSubjectKeyId[] = {0x55, 0x1D, 0x0E};
constexpr std::uint8_t kOidKeyUsage[] = {0x55, 0x1D, 0x0F};
constexpr std::uint8_t kOidSubjectAltName[] = {0x55, 0x1D, 0x11};
constexpr std::uint8_t kOidBasicConstraints[] = {0x55, 0x1D, 0x13};
constexpr std::uint8_t kOidNameConstraints[] = {0x55, 0x1D, 0x1E};
constexpr std::uint8_t kOidCrlDistributionPoints[] = {0x55, 0x1D, 0x1F};
constexpr std::uint8_t kOidCertificatePolicies[] = {0x55, 0x1D, 0x20};
constexpr std::uint8_t kOidAuthorityKeyId[] = {0x55, 0x1D, 0x23};
constexpr std::uint8_t kOidExtKeyUsage[] = {0x55, 0x1D, 0x25};
constexpr std::uint8_t kOidAuthorityInfoAccess[] = {0x2B, 0x06, 0x01, 0x05, 0x05, 0x07, 0x01, 0x01};
constexpr std::uint8_t kOidSmimeCapabilities[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x09, 0x0F};
constexpr std::uint8_t kOidSmtpUtf8Mailbox[] = {0x2B, 0x06, 0x01, 0x05, 0x05, 0x07, 0x08, 0x09};

// A structural defect of a certificate.
struct Bad {};

template <class T>
using Result = std::expected<T, Bad>;

template <class T>
Result<T> ok_or_bad(std::expected<T, der::Error> r) {
  if (!r) return std::unexpected(Bad{});
  return std::move(*r);
}

bool oid_is(Bytes oid, std::span<const std::uint8_t> known) { return bytes_equal(oid, known); }

// Reads `content` as exactly one element of `tag`; its content.
Result<Bytes> sole_element(Bytes content, std::uint8_t tag) {
  Reader r(content);
  auto inner = ok_or_bad(r.expect_tag(tag));
  if (!inner || !r.empty()) return std::unexpected(Bad{});
  return *inner;
}

Result<void> check_rdn_sequence(Bytes content) {
  Reader names(content);
  while (!names.empty()) {
    auto set = ok_or_bad(names.expect_tag(der::kSet));
    if (!set) return std::unexpected(Bad{});
    Reader attributes(*set);
    while (!attributes.empty()) {
      auto attribute = ok_or_bad(attributes.expect_sequence());
      if (!attribute) return std::unexpected(Bad{});
      Reader a(*attribute);
      if (!a.expect_tag(der::kOid) || !a.next() || !a.empty()) return std::unexpected(Bad{});
    }
  }
  return {};
}

Result<void> check_general_names(Bytes content) {
  Reader names(content);
  while (!names.empty()) {
    auto name = ok_or_bad(names.next());
    if (!name) return std::unexpected(Bad{});
    if (name->tag != 0xA0) continue;
    Reader other(name->content);
    auto type = ok_or_bad(other.expect_tag(der::kOid));
    if (!type) return std::unexpected(Bad{});
    if (!oid_is(*type, kOidSmtpUtf8Mailbox)) continue;
    auto value = ok_or_bad(other.expect_tag(0xA0));
    if (!value) return std::unexpected(Bad{});
    Reader v(*value);
    if (!v.expect_tag(der::kUtf8String)) return std::unexpected(Bad{});
  }
  return {};
}

Result<void> read_extension(Certificate& cert, Bytes oid, Bytes value) {
  if (oid_is(oid, kOidKeyUsage)) {
    auto bits = sole_element(value, der::kBitString);
    if (!bits) return std::unexpected(Bad{});
    auto usage = ok_or_bad(der::key_usage(*bits));
    if (!usage) return std::unexpected(Bad{});
    cert.key_usage = *usage;
  } else if (oid_is(oid, kOidBasicConstraints)) {
    auto seq = sole_element(value, der::kSequence);
    if (!seq) return std::unexpected(Bad{});
    Reader r(*seq);
    auto ca = ok_or_bad(r.optional_boolean());
    if (!ca) return std::unexpected(Bad{});
    BasicConstraints bc;
    bc.ca = ca->value_or(false);
    if (!r.empty() && r.remaining()[0] == der::kInteger) {
      auto len = ok_or_bad(r.small_unsigned_integer());
      if (!len) return std::unexpected(Bad{});
      bc.path_len = *len;
    }
    cert.basic_constraints = bc;
  } else if (oid_is(oid, kOidExtKeyUsage)) {
    auto seq = sole_element(value, der::kSequence);
    if (!seq) return std::unexpected(Bad{});
    cert.extended_key_usage = *seq;
  } else if (oid_is(oid, kOidSubjectAltName)) {
    auto seq = sole_element(value, der::kSequence);
    if (!seq || !check_general_names(*seq)) return std::unexpected(Bad{});
    cert.subject_alt_name = *seq;
  } else if (oid_is(oid, kOidSmimeCapabilities)) {
    auto seq = sole_element(value, der::kSequence);
    if (!seq) return std::unexpected(Bad{});
    cert.smime_capabilities = *seq;
  } else if (oid_is(oid, kOidSubjectKeyId)) {
    if (!sole_element(value, der::kOctetString)) return std::unexpected(Bad{});
  } else if (oid_is(oid, kOidAuthorityKeyId)) {
    auto seq = sole_element(value, der::kSequence);
    if (!seq) return std::unexpected(Bad{});
    Reader r(*seq);
    if (!r.optional_tag(0x80)) return std::unexpected(Bad{});
  } else if (oid_is(oid, kOidAuthorityInfoAccess) || oid_is(oid, kOidCrlDistributionPoints) ||
             oid_is(oid, kOidCertificatePolicies) || oid_is(oid, kOidNameConstraints)) {
    if (!sole_element(value, der::kSequence)) return std::unexpected(Bad{});
  }
  return {};
}

Result<void> read_extensions(Certificate& cert, Bytes explicit_content) {
  auto list = sole_element(explicit_content, der::kSequence);
  if (!list) return std::unexpected(Bad{});
  Reader extensions(*list);
  while (!extensions.empty()) {
    auto ext = ok_or_bad(extensions.expect_sequence());
    if (!ext) return std::unexpected(Bad{});
    Reader e(*ext);
    auto oid = ok_or_bad(e.expect_tag(der::kOid));
    if (!oid || !e.optional_boolean()) return std::unexpected(Bad{});
    auto value = ok_or_bad(e.expect_tag(der::kOctetString));
    if (!value || !e.empty()) return std::unexpected(Bad{});
    if (!read_extension(cert, *oid, *value)) return std::unexpected(Bad{});
  }
  return {};
}

Result<Bytes> read_bit_string_key(Reader& r) {
  auto bits = ok_or_bad(r.expect_tag(der::kBitString));
  if (!bits || bits->empty() || (*bits)[0] != 0) return std::unexpected(Bad{});
  return bits->subspan(1);
}

Result<void> read_tbs(Certificate& cert, Bytes tbs, const der::Element& signature_algorithm) {
  Reader r(tbs);
  auto version = ok_or_bad(r.optional_tag(0xA0));
  if (!version) return std::unexpected(Bad{});
  if (*version) {
    Reader v((*version)->content);
    auto number = ok_or_bad(v.small_unsigned_integer());
    if (!number || *number > 2 || !v.empty()) return std::unexpected(Bad{});
  }
  auto serial = ok_or_bad(r.expect_tag(der::kInteger));
  if (!serial) return std::unexpected(Bad{});
  cert.serial = *serial;
  auto signature = ok_or_bad(r.expect_sequence_element());
  if (!signature || !read_algorithm_identifier(signature->content) ||
      !bytes_equal(signature->encoding, signature_algorithm.encoding)) {
    return std::unexpected(Bad{});
  }
  auto issuer = ok_or_bad(r.expect_sequence_element());
  if (!issuer) return std::unexpected(Bad{});
  cert.issuer = issuer->encoding;
  auto validity = ok_or_bad(r.expect_sequence());
  if (!validity) return std::unexpected(Bad{});
  Reader times(*validity);
  auto not_before = ok_or_bad(times.time());
  if (!not_before) return std::unexpected(Bad{});
  auto not_after = ok_or_bad(times.time());
  if (!not_after || !times.empty()) return std::unexpected(Bad{});
  cert.not_before = *not_before;
  cert.not_after = *not_after;
  auto subject = ok_or_bad(r.expect_sequence_element());
  if (!subject || !check_rdn_sequence(subject->content)) return std::unexpected(Bad{});
  cert.subject = subject->encoding;
  auto spki = ok_or_bad(r.expect_sequence());
  if (!spki) return std::unexpected(Bad{});
  Reader key_info(*spki);
  auto algorithm = ok_or_bad(key_info.expect_sequence());
  if (!algorithm) return std::unexpected(Bad{});
  auto algorithm_id = read_algorithm_identifier(*algorithm);
  if (!algorithm_id) return std::unexpected(Bad{});
  cert.algorithm = *algorithm_id;
  auto key = read_bit_string_key(key_info);
  if (!key || !key_info.empty()) return std::unexpected(Bad{});
  cert.public_key = *key;
  while (!r.empty()) {
    auto element = ok_or_bad(r.next());
    if (!element) return std::unexpected(Bad{});
    if (element->tag == 0x81 || element->tag == 0x82) continue;
    if (element->tag != 0xA3 || !read_extensions(cert, element->content)) return std::unexpected(Bad{});
  }
  return {};
}

}  // namespace

std::optional<AlgorithmIdentifier> read_algorithm_identifier(Bytes content) {
  Reader r(content);
  auto oid = r.expect_tag(der::kOid);
  if (!oid) return std::nullopt;
  AlgorithmIdentifier id{*oid, std::nullopt};
  auto parameters = r.next_or_end();
  if (!parameters || !r.empty()) return std::nullopt;
  id.parameters = *parameters;
  return id;
}

std::optional<Certificate> CertificateIter::next() {
  if (done_ || rest_.empty() || yielded_ >= limit_) return std::nullopt;
  const auto fail = [&](KeyError e) -> std::optional<Certificate> {
    error_ = e;
    done_ = true;
    return std::nullopt;
  };
  Reader input(rest_);
  auto outer = input.next();
  if (!outer || outer->tag != der::kSequence) return fail(KeyError::MalformedCertificate);
  rest_ = input.remaining();
  Certificate cert;
  cert.der = outer->encoding;
  Reader parts(outer->content);
  if (!parts.empty() && parts.remaining()[0] == der::kInteger) {
    auto version = parts.expect_tag(der::kInteger);
    if (version && !version->empty() && version->back() == 3) return fail(KeyError::SecretKeyPkcs12);
    return fail(KeyError::SecretKeyPem);
  }
  auto tbs = parts.expect_sequence();
  auto signature_algorithm = tbs ? parts.expect_sequence_element() : std::expected<der::Element, der::Error>();
  if (!tbs || !signature_algorithm || !read_algorithm_identifier(signature_algorithm->content)) {
    return fail(KeyError::MalformedCertificate);
  }
  auto signature = parts.expect_tag(der::kBitString);
  if (!signature || signature->empty() || (*signature)[0] != 0 || !parts.empty()) {
    return fail(KeyError::MalformedCertificate);
  }
  if (!read_tbs(cert, *tbs, *signature_algorithm)) return fail(KeyError::MalformedCertificate);
  ++yielded_;
  return cert;
}

}  // namespace generic::crypto::smime
