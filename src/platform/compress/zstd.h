// zstd one-shot compression and decompression, with or without a prepared
// dictionary. Each thread keeps one compression and one decompression context
// of its own, created on first use and reused for every call on that thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "platform/compress/zstd_dictionary.h"

namespace platform::compress {

// Frame parameters of a compression call. Frames always record their content
// size.
struct ZstdOptions {
  int level = 3;
  bool checksum = false;   // content checksum at the end of the frame
  std::size_t spare = 0;   // capacity left free after the frame, for a trailer
};

// One frame at `level`, no checksum. Aborts the process on a library failure,
// which only exhausted memory can cause.
std::vector<uint8_t> zstd_compress(std::span<const uint8_t> input, int level = 3);

// One frame with the given options; a library failure comes back as the
// library's error name.
std::expected<std::vector<uint8_t>, std::string> zstd_compress(std::span<const uint8_t> input,
                                                                const ZstdOptions& options);

// One frame against a prepared dictionary, at the dictionary's level
// (options.level is not used). The frame names the dictionary's identifier.
std::expected<std::vector<uint8_t>, std::string> zstd_compress(std::span<const uint8_t> input,
                                                                const ZstdCompressDictionary& dictionary,
                                                                const ZstdOptions& options = {});

// Decompresses one or more concatenated frames and returns their joined
// content. Refuses, before producing it, any output longer than `max_size`
// bytes. Errors are the library's error name or one of our texts for a size
// over the limit and input that ends inside a frame.
std::expected<std::vector<uint8_t>, std::string> zstd_decompress(std::span<const uint8_t> input,
                                                                  std::size_t max_size);

// The same for frames made with `dictionary`.
std::expected<std::vector<uint8_t>, std::string> zstd_decompress(std::span<const uint8_t> input,
                                                                  const ZstdDecompressDictionary& dictionary,
                                                                  std::size_t max_size);

// What a frame header says about the content size.
struct ZstdContentSize {
  enum class State : uint8_t { Known, Unknown, Malformed };
  State state;
  uint64_t size = 0;  // valid when Known
};

// The content size declared by the first frame of `input`.
ZstdContentSize zstd_frame_content_size(std::span<const uint8_t> input);

// The sum of the content sizes of all frames of `input`; Unknown when any
// frame does not declare one.
ZstdContentSize zstd_total_content_size(std::span<const uint8_t> input);

// The dictionary identifier named by the first frame's header; 0 when the
// frame names none or the header cannot be read.
uint32_t zstd_frame_dictionary_id(std::span<const uint8_t> input);

}  // namespace platform::compress
