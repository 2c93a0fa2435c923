// FieldReader: bounds-checked reads of the fields of an accessed archive
// payload, for turning archived records into owned values. A trusted
// payload (one whose check value matched) was not validated, so every read
// is checked against the payload; the first read that falls outside it, or
// finds a tag above its bound or a text that is not UTF-8, clears ok() and
// later reads answer zero or empty values.
//
//   integer     little-endian, at the given position
//   option      tag 0 (absent) | 1 (present); any other tag fails
//   list        relptr:i32 count:u32 -> count items of a fixed size
//   boxed text  relptr:i32 len:u32 -> len bytes of UTF-8
//   byte list   relptr:i32 len:u32 -> len bytes
//   text        inline up to 8 bytes padded with 0xFF | out of line
//               (see records::archived_text)
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/error.h"
#include "v016/store/bytes.h"

namespace source_v016::records {

class FieldReader {
 public:
  explicit FieldReader(v016::store::ByteView payload) : p_(payload) {}

  bool ok() const { return ok_; }
  v016::store::ByteView payload() const { return p_; }

  uint8_t u8(std::size_t pos);
  uint16_t u16(std::size_t pos);
  uint32_t u32(std::size_t pos);
  uint64_t u64(std::size_t pos);
  // A tag byte that must be at most `max`.
  uint8_t tag(std::size_t pos, uint8_t max);
  // An option's tag: true when the value is present.
  bool option(std::size_t pos) { return tag(pos, 1) == 1; }
  // `n` bytes in place.
  v016::store::ByteView raw(std::size_t pos, std::size_t n);

  std::string text(std::size_t pos);
  std::string boxed_text(std::size_t pos);
  std::vector<uint8_t> byte_list(std::size_t pos);

  // The items of a list field: item i lies at at(i).
  struct Items {
    std::size_t start = 0;
    std::size_t count = 0;
    std::size_t size = 0;
    std::size_t at(std::size_t i) const { return start + i * size; }
  };
  Items list(std::size_t pos, std::size_t item_size);

  // Marks the record unreadable (a value the layout does not allow).
  void fail() { ok_ = false; }

 private:
  bool inside(std::size_t pos, std::size_t n);

  v016::store::ByteView p_;
  bool ok_ = true;
};

// The error of an archived part that could not be turned into its owned
// form ("store.deserialize-error" over `payload`), as a model error.
model::Error conversion_error(v016::store::ByteView payload);

}  // namespace source_v016::records
