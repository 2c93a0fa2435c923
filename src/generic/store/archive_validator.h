// ArchiveValidator: the checking state of one untrusted zero-copy archive
// payload, shared by the root validators of the version 0.16 stored types
// and by the nested validators of version 1 archives (which follow the same
// rules without any alignment: pass 1 wherever an alignment is asked).
//
//   tag       u8 <= its last variant; bool 0|1; optional tag 0|1
//   relptr    i32 added to a base position (the pointer field, or the first
//             byte of a string for its out-of-line text)
//   list      relptr:i32 count:u32 -> count items of the item size
//   boxed     relptr:i32 len:u32 -> len bytes (UTF-8 for text)
//   string    inline: up to 8 bytes padded with 0xFF (first byte not in
//             0x80..0xBF) | out of line: 0x80 + (len & 0x3F),
//             (len >> 6):u24le, offset:i32 from the string field; len > 8
//
// A window [w0, w1) bounds the next out-of-line region: it starts as
// [payload start, root) and every region moves w0 to its end, so the
// regions of one object follow field order without overlap. While the items
// of a list are checked the window ends at the items, so their own
// out-of-line data lies before them. The first violation clears ok() and
// every later check does nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "generic/store/bytes.h"

namespace generic::store {

class ArchiveValidator {
 public:
  explicit ArchiveValidator(ByteView payload) : p_(payload), w1_(payload.size()) {}

  bool ok() const { return ok_; }
  ByteView payload() const { return p_; }
  // The byte at `pos`, 0 beyond the payload.
  uint8_t u8(std::size_t pos) const { return pos < p_.size() ? p_[pos] : 0; }

  // Places a root of `size` bytes at the end of the payload; its position
  // must be a multiple of `align`. Sets the window to [0, root).
  bool root(std::size_t size, std::size_t align, std::size_t& at);

  // REQUIRES (every check below): the field lies inside the payload, as it
  // does inside a placed root or inside the items of a checked list.
  void tag(std::size_t pos, uint8_t max);
  void boolean(std::size_t pos) { tag(pos, 1); }
  // An optional's tag; true when the value is present.
  bool optional(std::size_t pos);
  void string(std::size_t pos);
  void boxed_text(std::size_t pos) { boxed(pos, true); }
  void byte_list(std::size_t pos) { boxed(pos, false); }

  // A list of items of `size` bytes at alignment `align`; `item` checks one
  // item at its position with the window ending at the items.
  template <class Item>
  void list(std::size_t pos, std::size_t size, std::size_t align, Item&& item) {
    Region r;
    if (!enter(relative(pos, pos), read_u32(pos + 4), size, align, r)) return;
    for (uint32_t i = 0; i < r.count && ok_; ++i) item(r.start + static_cast<std::size_t>(i) * size);
    leave(r);
  }
  void plain_list(std::size_t pos, std::size_t size, std::size_t align) {
    list(pos, size, align, [](std::size_t) {});
  }

  // One record of `size` bytes out of line, reached by a bare relative
  // pointer at `pos` (no count); its own out-of-line data lies before it.
  template <class Item>
  void pointed(std::size_t pos, std::size_t size, Item&& item) {
    pointed(pos, size, 1, std::forward<Item>(item));
  }
  // The same for a record that starts at a multiple of `align`.
  template <class Item>
  void pointed(std::size_t pos, std::size_t size, std::size_t align, Item&& item) {
    Region r;
    if (!enter(relative(pos, pos), 1, size, align, r)) return;
    item(r.start);
    leave(r);
  }

 private:
  struct Region {
    std::size_t start = 0;
    std::size_t end = 0;
    std::size_t saved_w1 = 0;
    uint32_t count = 0;
  };

  bool fail() {
    ok_ = false;
    return false;
  }
  uint32_t read_u32(std::size_t pos) const;
  // The position a relative pointer at `field` leads to, counted from `base`.
  int64_t relative(std::size_t base, std::size_t field) const;
  // Checks the region of `count` items at `a` and narrows the window to end
  // at its start.
  bool enter(int64_t a, uint32_t count, std::size_t size, std::size_t align, Region& r);
  // Restores the window's end and moves its start to the region's end.
  void leave(const Region& r);
  void boxed(std::size_t pos, bool utf8);
  void text_region(int64_t a, std::size_t len, bool utf8);

  ByteView p_;
  std::size_t w0_ = 0;
  std::size_t w1_;
  bool ok_ = true;
};

}  // namespace generic::store
