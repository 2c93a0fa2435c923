// The delivery error of a queued recipient and its archived bytes.
//
//   text     := offset:i32le length:u32le        offset from the field to the bytes
//   response := first:text code:u16le enhanced:u8[3] second:text       (21 bytes)
//   error    := context:text tag:u8 payload:8                          (17 bytes)
//   payload  := text                              tags 0, 2, 3, 4, 5, 8, 9
//             | offset:i32le 00 00 00 00          tag 1, to the response record,
//                                                 counted from the payload's first byte
//             | 00{8}                             tags 6, 7
// The text bytes (and the response record) come first in the buffer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <variant>
#include <vector>

namespace v1::smtp::queue {

struct Response {
  std::string first;
  uint16_t code = 0;
  std::array<uint8_t, 3> enhanced{};
  std::string second;
  friend bool operator==(const Response&, const Response&) = default;

  // Appends the two texts, then the 21-byte record, and returns the
  // record's position; fails when an offset does not fit in 32 signed bits.
  std::expected<std::size_t, std::string> archive(std::vector<uint8_t>& out) const;
};

struct RecipientError {
  enum class Kind : uint8_t {
    DnsError = 0, UnexpectedResponse = 1, ConnectionError = 2, TlsError = 3, DaneError = 4, MtaStsError = 5,
    RateLimited = 6, ConcurrencyLimited = 7, Io = 8, EncryptionError = 9,
  };

  std::string context;
  Kind kind = Kind::RateLimited;
  // The text of the text kinds, the record of UnexpectedResponse; unused otherwise.
  std::variant<std::string, Response> payload;
  friend bool operator==(const RecipientError&, const RecipientError&) = default;

  // Appends the archived error to `out` and returns the position of its
  // 17-byte record; fails when an offset does not fit in 32 signed bits.
  std::expected<std::size_t, std::string> archive(std::vector<uint8_t>& out) const;
};

}  // namespace v1::smtp::queue
