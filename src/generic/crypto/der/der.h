// A small ASN.1 reader and writer for the certificate and key code.
//
// The reader accepts DER and, leniently, two features of BER: long-form
// lengths that are not minimal and the indefinite length of constructed
// elements. It never copies: every element is a view into the caller's
// buffer, which must outlive the elements.
//
//   element  := identifier(1) length content [00 00 if indefinite]
//   length   := L < 0x80                      (short form)
//             | 0x80                          (indefinite, constructed only)
//             | 0x81..0x84 big-endian(L & 0x7F)  (long form)
//
// Only single-octet identifiers exist for this reader (tag numbers below 31).
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "generic/crypto/bytes.h"

namespace generic::crypto::der {

// One-byte error kinds; the numbers are fixed (callers keep them).
enum class Error : std::uint8_t {
  Truncated = 0,
  UnexpectedTag = 1,
  InvalidLength = 2,
  UnsupportedTag = 3,
  TooDeep = 4,
  TrailingData = 5,
  InvalidValue = 6,
};

enum class Form : std::uint8_t { Definite, Indefinite };

struct Element {
  Bytes content;
  Bytes encoding;  // identifier, length octets, content and end-of-contents
  std::uint8_t tag = 0;
  Form form = Form::Definite;
  Bytes rest;  // the input after the element
};

// Flags of a key usage bit string: bit 0 digitalSignature ... bit 8 decipherOnly.
struct KeyUsage {
  static constexpr std::uint16_t kDigitalSignature = 1 << 0;
  static constexpr std::uint16_t kNonRepudiation = 1 << 1;
  static constexpr std::uint16_t kKeyEncipherment = 1 << 2;
  static constexpr std::uint16_t kDataEncipherment = 1 << 3;
  static constexpr std::uint16_t kKeyAgreement = 1 << 4;
  static constexpr std::uint16_t kKeyCertSign = 1 << 5;
  static constexpr std::uint16_t kCrlSign = 1 << 6;
  static constexpr std::uint16_t kEncipherOnly = 1 << 7;
  static constexpr std::uint16_t kDecipherOnly = 1 << 8;
  std::uint16_t bits = 0;
  bool has(std::uint16_t flag) const { return (bits & flag) != 0; }
};

inline constexpr std::uint8_t kBoolean = 0x01;
inline constexpr std::uint8_t kInteger = 0x02;
inline constexpr std::uint8_t kBitString = 0x03;
inline constexpr std::uint8_t kOctetString = 0x04;
inline constexpr std::uint8_t kNull = 0x05;
inline constexpr std::uint8_t kOid = 0x06;
inline constexpr std::uint8_t kUtf8String = 0x0C;
inline constexpr std::uint8_t kSequence = 0x30;
inline constexpr std::uint8_t kSet = 0x31;
inline constexpr std::uint8_t kUtcTime = 0x17;
inline constexpr std::uint8_t kGeneralizedTime = 0x18;

// Indefinite-length elements nest at most this deep.
inline constexpr int kMaxDepth = 32;

// Reads one element of `input` at the nesting depth `depth` (0 at the top).
std::expected<Element, Error> read_element(Bytes input, int depth);

// A cursor over the input not yet read. A successful read moves the cursor
// past the element; after a failed read the cursor is not to be relied on.
class Reader {
 public:
  explicit Reader(Bytes input) : input_(input) {}

  bool empty() const { return input_.empty(); }
  Bytes remaining() const { return input_; }

  std::expected<Element, Error> next();
  // The next element, or nothing when the cursor is empty.
  std::expected<std::optional<Element>, Error> next_or_end();
  std::expected<Bytes, Error> expect_sequence();
  std::expected<Element, Error> expect_sequence_element();
  std::expected<Bytes, Error> expect_tag(std::uint8_t tag);
  // Reads the next element only when its identifier octet is `tag`.
  std::expected<std::optional<Element>, Error> optional_tag(std::uint8_t tag);
  std::expected<std::uint32_t, Error> small_unsigned_integer();
  // UTCTime or GeneralizedTime as seconds since 1970.
  std::expected<std::int64_t, Error> time();
  std::expected<std::optional<bool>, Error> optional_boolean();

 private:
  Bytes input_;
};

// Decodes the content of a BIT STRING as key usage flags.
std::expected<KeyUsage, Error> key_usage(Bytes bit_string_content);

// Appends an identifier octet and a DER length.
void write_header(std::string& out, std::uint8_t tag, std::size_t length);
// Appends an INTEGER holding a big-endian unsigned magnitude.
void write_unsigned_integer(std::string& out, Bytes magnitude);
// The size write_unsigned_integer appends.
std::size_t unsigned_integer_size(Bytes magnitude);
// Appends SEQUENCE { INTEGER n, INTEGER e } (RSAPublicKey).
void write_rsa_public_key(std::string& out, Bytes n, Bytes e);
// The number of octets write_header appends for `length`.
std::size_t header_size(std::size_t length);

}  // namespace generic::crypto::der
