// ArchiveWriter: builds the payload of an archived value front to back, in
// the zero-copy layout archive_access.h reads.
//
//   payload   := (out-of-line data | zero padding)* root
//   string    := bytes{n} 0xFF{8-n}                             n <= 8
//              | (0x80 | n & 0x3F):u8 (n >> 6):u24le offset:i32  8 < n < 2^30
//   list      := offset:i32 count:u32        (boxed texts and byte lists too)
//   offset    := target position - position of the field holding it
//
// A layout writes every field's out-of-line data first (texts, then the
// items' data of a list followed by its padded item array), then reserves
// the zero-filled structure that points at them and fills its fields. The
// root is reserved last, so the payload ends with it.
//
// The first failure sticks: a string of 2^30 bytes or more, an offset
// outside the signed 32-bit range or a count above 32 bits records a
// "store.deserialize-error" and later calls write nothing more; finish()
// returns that error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/codec/fixed.h"
#include "v016/store/bytes.h"

namespace v016::store {

// Strings of this length and longer have no archived form.
inline constexpr uint64_t kMaxArchivedStringLen = uint64_t{1} << 30;

// A string whose out-of-line bytes (when longer than 8) were written.
struct StringRef {
  std::string_view text;
  std::size_t pos = 0;
};

// Where a list's items (or a boxed text's bytes) start and how many there are.
struct ListRef {
  std::size_t pos = 0;
  std::size_t count = 0;
};

class ArchiveWriter {
 public:
  std::size_t size() const { return buf_.size(); }
  bool ok() const { return !error_; }

  // Zero bytes up to a multiple of `align`.
  void pad(std::size_t align);
  // The out-of-line bytes of a string longer than 8 bytes, unaligned.
  StringRef string(std::string_view text);
  // Bytes always written out of line (a boxed text or byte list), unaligned.
  ListRef boxed(ByteView bytes);
  ListRef boxed(std::string_view text) {
    return boxed(ByteView(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  }
  // Zero bytes up to `align`, then `size` zero bytes; their position.
  std::size_t reserve(std::size_t size, std::size_t align);
  // Zero bytes up to `align`, then `count` items of `item_size` zero bytes;
  // fill(i, position) writes item i.
  template <class Fill>
  ListRef array(std::size_t count, std::size_t item_size, std::size_t align, Fill&& fill) {
    const std::size_t at = reserve(count * item_size, align);
    if (ok()) {
      for (std::size_t i = 0; i < count; ++i) fill(i, at + i * item_size);
    }
    return ListRef{at, count};
  }
  // A block of fixed-width little-endian numbers (a list of ids).
  template <class T>
  ListRef numbers(std::span<const T> values, std::size_t align = alignof(T)) {
    return array(values.size(), sizeof(T), align, [&](std::size_t i, std::size_t at) { put(at, values[i]); });
  }

  // Field writers inside reserved bytes. REQUIRES: the field lies inside
  // what was reserved.
  template <class T>
  void put(std::size_t at, T value);
  void put_bytes(std::size_t at, ByteView bytes);
  void put_string(std::size_t at, const StringRef& s);
  void put_list(std::size_t at, const ListRef& list);
  // A relative pointer alone (to a record written before).
  void put_offset(std::size_t at, std::size_t target);
  // An optional tag byte (1 present, 0 absent).
  void put_tag(std::size_t at, bool present) { put<uint8_t>(at, present ? 1 : 0); }

  // The payload, or the first failure.
  Result<Bytes> finish() &&;

 private:
  void fail_offset(int64_t offset);
  // The signed distance from `field` to `target`, when it fits in 32 bits.
  std::optional<int32_t> offset(std::size_t field, std::size_t target);

  Bytes buf_;
  std::optional<Error> error_;
};

template <class T>
void ArchiveWriter::put(std::size_t at, T value) {
  if (ok()) platform::codec::store_fixed_le(buf_.data() + at, value);
}

// The stored form of a finished payload: packed (Archive::pack) with the
// marker flags, and for 0xE0 the version number big-endian in the 8 bytes
// before the marker. "store.unexpected-error" when the packed value has no
// room for the version slot.
Result<Bytes> pack_archived(ByteView payload, uint8_t flags, uint64_t version);

}  // namespace v016::store
