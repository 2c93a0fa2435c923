// The version 1 half of the start-up self-check: a fixed mailbox value with
// the exact bytes the store keeps for it, decoded from those bytes and
// compared with the value, then encoded and compared with the bytes, so a
// build that would misread or miswrite stored values stops before it touches
// a store. Nothing is read or written outside memory.
//
// The second fixture, a list of 1000 message keywords, is not checked: the
// server stores it as a zstd frame made against one of its built-in
// compression dictionaries (id 40287), whose content this program does not
// have, so its stock bytes cannot be known. The check says so
// (`keywords_not_checked`) instead of comparing this build's bytes with
// themselves; `check_fixtures` still checks keyword bytes handed to it.
//
//   mailbox   103 bytes: archive (98) check:u32be 0xA0, layout of
//             v1/email/archived_values.h
//   keywords  the archived list sealed as a stored value, 0xA8 or 0xA0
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

// The stock mailbox form shipped with the program.
v1::store::ByteView stock_v1_mailbox();

// None when the mailbox fixture passes both ways. The keyword fixture is not
// checked (see `keywords_not_checked`).
std::optional<V1FixtureError> v1_archive_round_trip();

// The line that tells what `v1_archive_round_trip` leaves unchecked and why.
std::string_view keywords_not_checked();

// Both fixtures over given stored forms: the mailbox, then the keywords
// (tests break them on purpose).
std::optional<V1FixtureError> check_fixtures(v1::store::ByteView mailbox, v1::store::ByteView keywords);

// The keyword fixture's archived list and its stored form made by this
// build's encoder.
v1::store::Bytes keyword_fixture_payload();
v1::store::Result<v1::store::Bytes> encode_keyword_fixture();

}  // namespace target_v1::self_check
