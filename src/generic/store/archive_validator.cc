#include "generic/store/archive_validator.h"

#include "platform/codec/fixed.h"
#include "platform/text/utf8.h"

namespace generic::store {

using platform::codec::decode_fixed_le;

bool ArchiveValidator::root(std::size_t size, std::size_t align, std::size_t& at) {
  if (p_.size() < size) return fail();
  at = p_.size() - size;
  if (at % align != 0) return fail();
  w0_ = 0;
  w1_ = at;
  return true;
}

void ArchiveValidator::tag(std::size_t pos, uint8_t max) {
  if (ok_ && u8(pos) > max) fail();
}

bool ArchiveValidator::optional(std::size_t pos) {
  tag(pos, 1);
  return ok_ && u8(pos) == 1;
}

void ArchiveValidator::string(std::size_t pos) {
  if (!ok_) return;
  const uint8_t first = u8(pos);
  if (first >= 0x80 && first <= 0xBF) {
    const std::size_t len = (first & 0x3F) | (static_cast<std::size_t>(u8(pos + 1)) << 6) |
                            (static_cast<std::size_t>(u8(pos + 2)) << 14) |
                            (static_cast<std::size_t>(u8(pos + 3)) << 22);
    if (len <= 8) {
      fail();
      return;
    }
    text_region(relative(pos, pos + 4), len, true);
    return;
  }
  std::size_t len = 0;
  while (len < 8 && u8(pos + len) != 0xFF) ++len;
  if (pos + len > p_.size() || !platform::text::is_valid_utf8(p_.subspan(pos, len))) fail();
}

uint32_t ArchiveValidator::read_u32(std::size_t pos) const {
  return pos + 4 <= p_.size() ? decode_fixed_le<uint32_t>(p_.data() + pos) : 0;
}

int64_t ArchiveValidator::relative(std::size_t base, std::size_t field) const {
  return static_cast<int64_t>(base) + static_cast<int32_t>(read_u32(field));
}

bool ArchiveValidator::enter(int64_t a, uint32_t count, std::size_t size, std::size_t align, Region& r) {
  if (!ok_) return false;
  if (a < 0) return fail();
  const uint64_t start = static_cast<uint64_t>(a);
  const uint64_t end = start + uint64_t{count} * size;
  if (start % align != 0 || start < w0_ || end > w1_) return fail();
  r = Region{static_cast<std::size_t>(start), static_cast<std::size_t>(end), w1_, count};
  w1_ = r.start;
  return true;
}

void ArchiveValidator::leave(const Region& r) {
  w1_ = r.saved_w1;
  w0_ = r.end;
}

void ArchiveValidator::boxed(std::size_t pos, bool utf8) {
  if (!ok_) return;
  text_region(relative(pos, pos), read_u32(pos + 4), utf8);
}

void ArchiveValidator::text_region(int64_t a, std::size_t len, bool utf8) {
  if (a < 0) {
    fail();
    return;
  }
  const uint64_t start = static_cast<uint64_t>(a);
  const uint64_t end = start + len;
  if (start < w0_ || end > w1_) {
    fail();
    return;
  }
  if (utf8 && !platform::text::is_valid_utf8(p_.subspan(start, len))) {
    fail();
    return;
  }
  w0_ = end;
}

}  // namespace generic::store
