// AlignedBytes: an owned byte buffer whose first byte is aligned to 16
// bytes, so archived data can be read in place at its natural alignment.
// Zero-filled when created; moved, never copied implicitly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

#include "v016/store/bytes.h"

namespace v016::store {

class AlignedBytes {
 public:
  AlignedBytes() = default;
  explicit AlignedBytes(std::size_t size);
  static AlignedBytes copy_of(ByteView bytes);

  AlignedBytes(AlignedBytes&&) noexcept = default;
  AlignedBytes& operator=(AlignedBytes&&) noexcept = default;
  AlignedBytes clone() const { return copy_of(view()); }

  uint8_t* data() { return data_.get(); }
  const uint8_t* data() const { return data_.get(); }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  ByteView view() const { return ByteView(data_.get(), size_); }
  Bytes to_bytes() const { return Bytes(view().begin(), view().end()); }

 private:
  struct Free {
    void operator()(uint8_t* p) const { ::operator delete[](p, std::align_val_t{16}); }
  };
  std::unique_ptr<uint8_t[], Free> data_;
  std::size_t size_ = 0;
};

}  // namespace v016::store
