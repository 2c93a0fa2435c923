#include "v016/store/aligned_bytes.h"

#include <algorithm>

namespace v016::store {

AlignedBytes::AlignedBytes(std::size_t size) : size_(size) {
  // One byte at least, so that data() is never null.
  auto* p = static_cast<uint8_t*>(::operator new[](size == 0 ? 1 : size, std::align_val_t{16}));
  std::fill_n(p, size == 0 ? 1 : size, uint8_t{0});
  data_.reset(p);
}

AlignedBytes AlignedBytes::copy_of(ByteView bytes) {
  AlignedBytes out(bytes.size());
  std::copy(bytes.begin(), bytes.end(), out.data());
  return out;
}

}  // namespace v016::store
