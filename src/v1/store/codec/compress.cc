#include "v1/store/codec/compress.h"

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/compress/zstd.h"
#include "v1/store/codec/builtin_data.h"

namespace v1::store::codec::compress {
namespace {

namespace pc = platform::compress;

[[noreturn]] void fatal(const char* text, const char* inner = nullptr) {
  if (inner) {
    std::fprintf(stderr, "%s: %s\n", text, inner);
  } else {
    std::fprintf(stderr, "%s\n", text);
  }
  std::abort();
}

// The prepared compression dictionaries of slots 0..5, built together once.
const std::vector<pc::ZstdCompressDictionary>& compress_dictionaries() {
  static const std::vector<pc::ZstdCompressDictionary> dicts = [] {
    std::vector<pc::ZstdCompressDictionary> out;
    for (const auto& d : builtin_dictionaries()) {
      auto prepared = pc::ZstdCompressDictionary::create(d.bytes, d.level);
      if (!prepared) fatal("zstd returned null pointer when creating dict", "zstd could not load the dictionary");
      out.push_back(std::move(*prepared));
    }
    return out;
  }();
  return dicts;
}

// The loaded decompression dictionaries; decompression slot n + 1 is entry n.
const std::vector<pc::ZstdDecompressDictionary>& decompress_dictionaries() {
  static const std::vector<pc::ZstdDecompressDictionary> dicts = [] {
    std::vector<pc::ZstdDecompressDictionary> out;
    for (const auto& d : builtin_dictionaries()) {
      const uint32_t id = pc::zstd_dictionary_id(d.bytes);
      if (id == 0) fatal("shipped compression dictionary carries no identifier");
      bool seen = false;
      for (const auto& loaded : out) seen = seen || loaded.id() == id;
      if (seen) continue;
      auto prepared = pc::ZstdDecompressDictionary::create(d.bytes);
      if (!prepared) fatal("zstd returned null pointer when creating dict", "zstd could not load the dictionary");
      out.push_back(std::move(*prepared));
    }
    return out;
  }();
  return dicts;
}

}  // namespace

std::expected<Bytes, std::string> zstd_compress(uint8_t slot, ByteView input, std::size_t spare) {
  pc::ZstdOptions options;
  options.level = 3;
  options.checksum = true;
  options.spare = spare;
  if (slot == kNoDictionary) return pc::zstd_compress(input, options);
  if (slot > 5) {
    std::fprintf(stderr, "internal error: entered unreachable code: compression slot %u\n", slot);
    std::abort();
  }
  return pc::zstd_compress(input, compress_dictionaries()[slot], options);
}

std::expected<uint8_t, std::string> dictionary_slot_of_frame(ByteView frame) {
  const uint32_t id = pc::zstd_frame_dictionary_id(frame);
  if (id == 0) return 0;
  const auto& dicts = decompress_dictionaries();
  for (std::size_t i = 0; i < dicts.size(); ++i) {
    if (dicts[i].id() == id) return static_cast<uint8_t>(i + 1);
  }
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
  if (slot == 0) return pc::zstd_decompress(frame, capacity);
  const auto& dicts = decompress_dictionaries();
  if (slot > dicts.size()) return std::unexpected(fmt::format("unknown decompression slot {}", slot));
  return pc::zstd_decompress(frame, dicts[slot - 1], capacity);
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
