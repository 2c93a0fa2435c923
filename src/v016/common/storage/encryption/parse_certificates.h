// The certificates of an account's encryption-at-rest public key.
//
// The `key` text of a PublicKey object is read block by block:
//
//   text  := (ws* block)* ws*
//   block := "-" label-line LF body-lines [end-line (LF | end of text)]
//
// A label holding CERTIFICATE makes an S/MIME block (its base64 body must be
// one DER X.509 certificate), one holding PGP an OpenPGP block (the text
// must carry an OpenPGP certificate with a key that may encrypt
// communications); other blocks are passed over. Either method, never both.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace v016::common::storage::encryption {

enum class EncryptionMethod : std::uint8_t { OpenPgp, Smime };

struct ParsedCertificates {
  EncryptionMethod method = EncryptionMethod::Smime;
  // In text order, never empty: the DER bytes of each S/MIME certificate,
  // or the text of each OpenPGP block from the first '-' of its BEGIN line
  // through the LF after its END line.
  std::vector<std::string> certificates;
};

// Absent when the text holds no accepted block, or when a byte other than
// white space or '-' stands where a block should begin, or a BEGIN line
// holds a byte of 0x80 or above; the error is the message of a refusal.
using ParseResult = std::expected<std::optional<ParsedCertificates>, std::string>;

// Judges the OpenPGP keys at the current wall-clock time.
ParseResult parse_certificates(std::string_view text);
// The same at `now`, in seconds since 1970.
ParseResult parse_certificates_at(std::string_view text, std::int64_t now);

}  // namespace v016::common::storage::encryption
