// The appending writer of the zero-copy archives the account pointer values
// are stored as (participant identities, push subscriptions), and the
// stored-value wrapper around them.
//
//   archive := out-of-line parts, each written before the record that
//              points at it; the root last. Little-endian, no padding.
//   text    := 8-byte string field (v1/types/archived_string.h)
//   list    := offset:i32le count:u32le     offset from the field's first byte
//   bytes   := offset:i32le length:u32le
//   stored  := zstd-frame(dictionary slot 0) 0xA8   archive >= 64 bytes and the
//                                                  frame is shorter
//            | archive check:u32be 0xA0            check = low 32 bits of XXH3-64
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "v1/store/store_error.h"

namespace target_v1::pointers {

// Positions are offsets into the archive. The first failure (a text of 2^30
// bytes or more, an offset beyond 32 signed bits) sticks; the bytes are
// then meaningless and `finish` reports it.
class PointerArchive {
 public:
  std::size_t pos() const { return out_.size(); }

  // Appends the bytes of a text longer than 8 bytes; returns where they
  // start (the current position for a shorter text, which stays inline).
  std::size_t text_bytes(std::string_view text);
  // Appends raw bytes; returns where they start.
  std::size_t raw_bytes(const std::vector<uint8_t>& bytes);
  // Appends the 8-byte field of `text` whose out-of-line bytes are at `at`.
  void text_field(std::string_view text, std::size_t at);
  // Appends a list or byte-string field pointing at `at`.
  void span_field(std::size_t at, std::size_t count);
  void u8(uint8_t v) { out_.push_back(v); }
  void u32(uint32_t v);
  void u64(uint64_t v);
  void zeros(std::size_t n) { out_.insert(out_.end(), n, 0); }

  // The archive, or "store.deserialize-error" with the archiver's reason.
  v1::store::Result<std::vector<uint8_t>> finish() &&;

 private:
  void fail(std::string reason) {
    if (!error_) error_ = std::move(reason);
  }

  std::vector<uint8_t> out_;
  std::optional<std::string> error_;
};

// The stored form of an archive (above); zstd's failure is
// "store.unexpected-error" with the library's message.
v1::store::Result<std::vector<uint8_t>> wrap_stored_value(std::vector<uint8_t> archive);

}  // namespace target_v1::pointers
