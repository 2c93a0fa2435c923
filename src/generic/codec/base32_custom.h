// The base-32 text forms shared by the object ids and blob ids of both server
// versions. Alphabet "abcdefghijklmnopqrstuvwxyz792013": "a".."z" are the
// digits 0..25, then "7" 26, "9" 27, "2" 28, "0" 29, "1" 30, "3" 31. Only
// these 32 lower-case characters are valid; upper-case letters are refused.
//
// Number form (ids):
//   text := digit{1..13}          most significant first, no leading "a"
//                                 (0 is "a"); in a 13-digit text the first
//                                 digit holds the top 4 bits (a..p)
//
// Byte form (blob ids, file names):
//   text := char{ceil(8n / 5)}    the bytes as a stream of 5-bit groups, most
//                                 significant bit first; the last character
//                                 is padded with zero bits; no pad character
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace generic::codec::base32_custom {

inline constexpr std::string_view kAlphabet = "abcdefghijklmnopqrstuvwxyz792013";

// The digit value of a character, or nothing when it is not in the alphabet.
std::optional<uint8_t> digit_value(char c);

// The number form of `id`, written into the tail of `buffer` without
// allocating; the returned view points into `buffer`.
std::string_view write_number(uint64_t id, std::array<char, 13>& buffer);

// Writes bytes in the byte form. The writer keeps the count of bytes written
// and the last byte; at most two characters are appended per byte.
class Base32Writer {
 public:
  explicit Base32Writer(std::string out = {}) : out_(std::move(out)) {}

  // Appends the characters for `bytes`; always takes all of them.
  std::size_t write(std::span<const uint8_t> bytes);
  // Appends the character holding the bits still pending, if any, and
  // yields the text.
  std::string finish() &&;

 private:
  std::string out_;
  uint64_t count_ = 0;
  uint8_t last_ = 0;
};

// Reads the byte form one byte after another. The stream ends at the end of
// the text or at an invalid character where a byte starts. A byte whose
// second character is missing or invalid is produced with its low bits zero:
// this is the reading of the version 0.16 server, kept because the pad bits
// of a text written by Base32Writer then fall off exactly.
class Base32Reader {
 public:
  explicit Base32Reader(std::string_view text) : text_(text) {}

  // The next byte, or nothing once the stream has ended.
  std::optional<uint8_t> next();

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  uint64_t count_ = 0;
  uint8_t carried_ = 0;
  bool ended_ = false;
};

}  // namespace generic::codec::base32_custom
