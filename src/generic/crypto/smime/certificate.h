// The structure of X.509 certificates (RFC 5280), read with the DER reader.
// Signatures are not verified and no chain is built: the certificates are
// used to encrypt to, not to authenticate anyone.
//
//   Certificate := SEQUENCE { tbsCertificate, AlgorithmIdentifier, BIT STRING }
//   tbsCertificate := SEQUENCE { [0] version?, serial INTEGER, signature AlgorithmIdentifier,
//                                issuer Name, validity SEQUENCE { time, time }, subject Name,
//                                SubjectPublicKeyInfo, [1]?, [2]?, [3] Extensions? }
#pragma once

#include <cstdint>
#include <optional>

#include "generic/crypto/der/der.h"
#include "generic/crypto/key_error.h"

namespace generic::crypto::smime {

struct AlgorithmIdentifier {
  Bytes oid;  // content octets
  std::optional<der::Element> parameters;
};

struct BasicConstraints {
  bool ca = false;
  std::optional<std::uint32_t> path_len;
};

// Byte fields are views into the input buffer, which outlives the records.
struct Certificate {
  Bytes der;
  Bytes serial;
  Bytes issuer;   // whole encoding
  Bytes subject;  // whole encoding
  std::int64_t not_before = 0;
  std::int64_t not_after = 0;
  AlgorithmIdentifier algorithm;
  Bytes public_key;  // without the unused-bits octet
  std::optional<der::KeyUsage> key_usage;
  std::optional<BasicConstraints> basic_constraints;
  std::optional<Bytes> extended_key_usage;  // content of the SEQUENCE
  std::optional<Bytes> subject_alt_name;    // content of GeneralNames
  std::optional<Bytes> smime_capabilities;  // content of the SEQUENCE
};

// Yields the certificates of a DER buffer, at most `limit`; stops at the
// first error, which it records in `error`.
class CertificateIter {
 public:
  CertificateIter(Bytes buffer, std::size_t limit, std::optional<KeyError>& error)
      : rest_(buffer), limit_(limit), error_(error) {}

  std::optional<Certificate> next();

 private:
  Bytes rest_;
  std::size_t limit_;
  std::optional<KeyError>& error_;
  std::size_t yielded_ = 0;
  bool done_ = false;
};

// Reads an AlgorithmIdentifier: an OID and at most one further element.
std::optional<AlgorithmIdentifier> read_algorithm_identifier(Bytes sequence_content);

}  // namespace generic::crypto::smime
