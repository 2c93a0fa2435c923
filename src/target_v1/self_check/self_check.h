// The version 1 half of the start-up self-check: two fixed values, a
// mailbox and a list of 1000 message keywords, each with the exact bytes the
// store keeps for it. Each is decoded from those bytes and compared with the
// value, then encoded and compared with the bytes; the first failure ends
// the check, so a build that would misread or miswrite stored values stops
// before it touches a store. Nothing is read or written outside memory.
//
//   mailbox   103 bytes: archive (98) check:u32be 0xA0, layout of
//             v1/email/archived_values.h
//   keywords  one zstd frame (dictionary slot 1) of the archived list, 0xA8
//             list := texts elements[1000] root
//             element (9) := tag:u8 text:string (zero bytes for a named keyword)
//             root (8) := first_element:i32le (from the root) count:u32le
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "v1/store/bytes.h"
#include "v1/store/store_error.h"

namespace target_v1::self_check {

enum class Direction : uint8_t { Decode, Encode };

struct V1FixtureError {
  enum class Kind : uint8_t { Failed, Mismatch };
  Kind kind = Kind::Failed;
  std::string_view fixture;  // "mailbox" or "keywords"
  Direction direction = Direction::Decode;
  std::optional<v1::store::Error> error;  // Failed only

  // "v1 fixture {} failed to {}: {}" or "v1 fixture {}, does not match the
  // stock v1 encoding after {}".
  std::string to_string() const;
};

// The stock forms shipped with the program.
v1::store::ByteView stock_v1_mailbox();
v1::store::ByteView stock_v1_keywords();

// None when both fixtures pass both ways.
std::optional<V1FixtureError> v1_archive_round_trip();

// The same check over other stock bytes (tests break them on purpose).
std::optional<V1FixtureError> check_fixtures(v1::store::ByteView mailbox, v1::store::ByteView keywords);

// The keyword fixture's archived list and its stored form made by this
// build's encoder.
v1::store::Bytes keyword_fixture_payload();
v1::store::Result<v1::store::Bytes> encode_keyword_fixture();

}  // namespace target_v1::self_check
