#include "v1/store/codec/compress.h"

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>

#include "platform/compress/zstd.h"

namespace v1::store::codec::compress {
namespace pc = platform::compress;

std::expected<Bytes, std::string> zstd_compress(uint8_t slot, ByteView input, std::size_t spare) {
  pc::ZstdOptions options;
  options.level = slot == 5 ? 6 : 3;  // the level each slot is written at
  options.checksum = true;
  options.spare = spare;
  if (slot != kNoDictionary && slot > 5) {
    std::fprintf(stderr, "internal error: entered unreachable code: compression slot %u\n", slot);
    std::abort();
  }
  return pc::zstd_compress(input, options);
}

std::expected<uint8_t, std::string> dictionary_slot_of_frame(ByteView frame) {
  const uint32_t id = pc::zstd_frame_dictionary_id(frame);
  if (id == 0) return 0;
  return std::unexpected(fmt::format("unknown compression dictionary {}", id));
}

std::expected<uint64_t, std::string> check_content_size(ByteView frame, uint64_t limit) {
  const auto size = pc::zstd_frame_content_size(frame);
  switch (size.state) {
    case pc::ZstdContentSize::State::Malformed:
      return std::unexpected(fmt::format("malformed compression frame header: {}", "Could not get content size"));
    case pc::ZstdContentSize::State::Unknown:
      return std::unexpected(std::string("compression frame declares no content size"));
    case pc::ZstdContentSize::State::Known:
      break;
  }
  if (size.size > limit) {
    return std::unexpected(fmt::format("archive of {} bytes exceeds the {} byte limit", size.size, limit));
  }
  return size.size;
}

std::expected<Bytes, std::string> decompress_with_slot(ByteView frame, uint8_t slot, uint64_t capacity) {
  if (slot != 0) return std::unexpected(fmt::format("unknown decompression slot {}", slot));
  return pc::zstd_decompress(frame, capacity);
}

std::expected<void, std::string> zstd_decompress(ByteView frame, Bytes& out, uint64_t limit) {
  out.clear();
  auto slot = dictionary_slot_of_frame(frame);
  if (!slot) return std::unexpected(std::move(slot.error()));
  auto size = check_content_size(frame, limit);
  if (!size) return std::unexpected(std::move(size.error()));
  auto data = decompress_with_slot(frame, *slot, *size);
  if (!data) return std::unexpected(std::move(data.error()));
  out = std::move(*data);
  return {};
}

}  // namespace v1::store::codec::compress
