// The version 0.16 half of the start-up self-check: the stock encoding of a
// sample mailbox is unpacked, its archived root validated and its values
// compared with the sample, so a program that would misread version 0.16
// values stops before it touches a store.
//
// Each fixture (a mailbox, then a list of 1000 keywords) is decoded from its
// stock bytes and compared with the in-memory sample, then the sample is
// encoded and must give the stock bytes again.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "v016/store/bytes.h"
#include "v016/types/keyword.h"

namespace source_v016 {

struct FixtureFailure {
  enum class Kind : uint8_t { Failed, Mismatch };
  enum class Step : uint8_t { Decode, Encode };
  Kind kind = Kind::Failed;
  Step step = Step::Decode;
  std::string fixture;                      // "mailbox" or "keywords"
  std::optional<v016::store::Error> error;  // Failed only

  // "v0.16 fixture {} failed to {}: {}" or "v0.16 fixture {} does not match
  // the stock v0.16.27 encoding after {}".
  std::string to_string() const;
};

// The stock encoding of the sample mailbox (121 bytes).
const v016::store::Bytes& mailbox_fixture_bytes();

// The keyword sample: entry i by i mod 5 is $seen, $flagged,
// "$custom-keyword-<i>", $junk, "$label/project-alpha".
std::vector<v016::types::Keyword> keyword_fixture();
// Its encoding: the 19788-byte list archive, LZ4-compressed, with check value
// and marker 0xB0 (self_check_keywords.cc).
const v016::store::Bytes& keyword_fixture_bytes();

// None when the check passes.
std::optional<FixtureFailure> v016_archive_round_trip();

// The structural checks of the two sample roots: the root's offset in the
// payload, or none.
//   mailbox: root 44/4 at the end; valid name text; role <= 11; sort order
//            tag <= 1; subscribers (4 each, at a multiple of 4) and then the
//            access list (16 each, at a multiple of 8) before the root
//   keyword list: root 8/4 (relptr, count) at the end; 12-byte items at a
//            multiple of 4 before the root; tag 1 to 29, or 0 with a valid
//            text
std::optional<std::size_t> validate_mailbox_fixture(v016::store::ByteView payload);
std::optional<std::size_t> validate_keyword_list(v016::store::ByteView payload);

}  // namespace source_v016
