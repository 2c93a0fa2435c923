// Writer of one LZ4 block (layout in lz4_decode.cc) through liblz4.
#include <lz4.h>

#include "platform/compress/lz4.h"

namespace platform::compress {

namespace {

// The whole input as the block's single, last sequence of literals.
std::vector<uint8_t> literal_block(std::span<const uint8_t> input) {
  std::vector<uint8_t> out;
  out.reserve(input.size() + input.size() / 255 + 2);
  std::size_t n = input.size();
  if (n < 15) {
    out.push_back(static_cast<uint8_t>(n << 4));
  } else {
    out.push_back(0xF0);
    std::size_t rest = n - 15;
    while (rest >= 255) {
      out.push_back(0xFF);
      rest -= 255;
    }
    out.push_back(static_cast<uint8_t>(rest));
  }
  out.insert(out.end(), input.begin(), input.end());
  return out;
}

}  // namespace

std::vector<uint8_t> lz4_compress_block(std::span<const uint8_t> input) {
  if (input.size() > static_cast<std::size_t>(LZ4_MAX_INPUT_SIZE)) return literal_block(input);
  const int size = static_cast<int>(input.size());
  const int bound = LZ4_compressBound(size);
  std::vector<uint8_t> out(static_cast<std::size_t>(bound));
  const int written = LZ4_compress_default(reinterpret_cast<const char*>(input.data()),
                                           reinterpret_cast<char*>(out.data()), size, bound);
  // With the library's own bound as room this cannot fail; keep a valid block
  // all the same should it ever do so.
  if (written <= 0) return literal_block(input);
  out.resize(static_cast<std::size_t>(written));
  return out;
}

}  // namespace platform::compress
