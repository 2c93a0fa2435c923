#include "platform/compress/zstd.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include <fmt/format.h>
#include <zstd.h>

namespace platform::compress {

namespace {

[[noreturn]] void die(const std::string& what) {
  std::fputs(what.c_str(), stderr);
  std::fputc('\n', stderr);
  std::abort();
}

struct CCtxFree {
  void operator()(ZSTD_CCtx* c) const { ZSTD_freeCCtx(c); }
};
struct DCtxFree {
  void operator()(ZSTD_DCtx* d) const { ZSTD_freeDCtx(d); }
};

// This thread's contexts. A context is used by one call at a time, and every
// call resets it, so one per thread serves every level and dictionary.
ZSTD_CCtx* thread_cctx() {
  thread_local std::unique_ptr<ZSTD_CCtx, CCtxFree> ctx(ZSTD_createCCtx());
  if (!ctx) die("zstd returned null pointer when creating new context");
  return ctx.get();
}

ZSTD_DCtx* thread_dctx() {
  thread_local std::unique_ptr<ZSTD_DCtx, DCtxFree> ctx(ZSTD_createDCtx());
  if (!ctx) die("zstd returned null pointer when creating new context");
  return ctx.get();
}

std::string error_name(std::size_t code) { return ZSTD_getErrorName(code); }

std::expected<std::vector<uint8_t>, std::string> compress_with(std::span<const uint8_t> input,
                                                                const ZSTD_CDict* dict, const ZstdOptions& options) {
  ZSTD_CCtx* cctx = thread_cctx();
  ZSTD_CCtx_reset(cctx, ZSTD_reset_session_and_parameters);
  std::size_t rc = 0;
  if (dict != nullptr) {
    rc = ZSTD_CCtx_refCDict(cctx, dict);  // the level comes from the dictionary
  } else {
    rc = ZSTD_CCtx_setParameter(cctx, ZSTD_c_compressionLevel, options.level);
  }
  if (!ZSTD_isError(rc)) rc = ZSTD_CCtx_setParameter(cctx, ZSTD_c_checksumFlag, options.checksum ? 1 : 0);
  if (!ZSTD_isError(rc)) rc = ZSTD_CCtx_setParameter(cctx, ZSTD_c_contentSizeFlag, 1);
  if (ZSTD_isError(rc)) return std::unexpected(error_name(rc));

  const std::size_t bound = ZSTD_compressBound(input.size());
  if (ZSTD_isError(bound)) return std::unexpected(error_name(bound));
  std::vector<uint8_t> out;
  out.reserve(bound + options.spare);
  out.resize(bound);
  const std::size_t written = ZSTD_compress2(cctx, out.data(), out.size(), input.data(), input.size());
  if (ZSTD_isError(written)) return std::unexpected(error_name(written));
  if (written > bound) die("zstd reported writing past the buffer");
  out.resize(written);  // keeps the capacity, so `spare` bytes stay free
  return out;
}

// Streaming decode for input whose total size is not declared up front: the
// output grows, but never past max_size.
std::expected<std::vector<uint8_t>, std::string> decompress_streaming(ZSTD_DCtx* dctx,
                                                                       std::span<const uint8_t> input,
                                                                       std::size_t max_size) {
  std::vector<uint8_t> out;
  std::size_t pos = 0;
  std::size_t last = 0;
  // One byte beyond the limit shows that the content is longer than allowed.
  const std::size_t hard = max_size == SIZE_MAX ? SIZE_MAX : max_size + 1;
  ZSTD_inBuffer in{input.data(), input.size(), 0};
  for (;;) {
    if (pos == out.size()) {
      if (out.size() >= hard) break;
      out.resize(std::min(hard, std::max(out.size() * 2, ZSTD_DStreamOutSize())));
    }
    ZSTD_outBuffer ob{out.data(), out.size(), pos};
    last = ZSTD_decompressStream(dctx, &ob, &in);
    if (ZSTD_isError(last)) return std::unexpected(error_name(last));
    pos = ob.pos;
    if (pos > max_size) break;
    // Input used up and room left over: the decoder has flushed everything.
    if (in.pos == in.size && ob.pos < ob.size) {
      if (last != 0) return std::unexpected(std::string("zstd input ends inside a frame"));
      out.resize(pos);
      return out;
    }
  }
  return std::unexpected(fmt::format("zstd content exceeds the limit of {} bytes", max_size));
}

std::expected<std::vector<uint8_t>, std::string> decompress_with(std::span<const uint8_t> input,
                                                                  const ZSTD_DDict* dict, std::size_t max_size) {
  if (input.empty()) return std::unexpected(std::string("zstd input holds no frame"));
  ZSTD_DCtx* dctx = thread_dctx();
  ZSTD_DCtx_reset(dctx, ZSTD_reset_session_and_parameters);
  std::size_t rc = ZSTD_DCtx_refDDict(dctx, dict);  // null: no dictionary
  if (ZSTD_isError(rc)) return std::unexpected(error_name(rc));

  const ZstdContentSize total = zstd_total_content_size(input);
  if (total.state != ZstdContentSize::State::Known) return decompress_streaming(dctx, input, max_size);
  if (total.size > max_size) {
    return std::unexpected(
        fmt::format("zstd content of {} bytes exceeds the limit of {} bytes", total.size, max_size));
  }
  std::vector<uint8_t> out(static_cast<std::size_t>(total.size));
  const std::size_t n = ZSTD_decompressDCtx(dctx, out.data(), out.size(), input.data(), input.size());
  if (ZSTD_isError(n)) return std::unexpected(error_name(n));
  if (n > out.size()) die("zstd reported writing past the buffer");
  out.resize(n);
  return out;
}

}  // namespace

std::vector<uint8_t> zstd_compress(std::span<const uint8_t> input, int level) {
  auto frame = compress_with(input, nullptr, ZstdOptions{.level = level});
  if (!frame) die("zstd compression failed: " + frame.error());
  return std::move(*frame);
}

std::expected<std::vector<uint8_t>, std::string> zstd_compress(std::span<const uint8_t> input,
                                                                const ZstdOptions& options) {
  return compress_with(input, nullptr, options);
}

std::expected<std::vector<uint8_t>, std::string> zstd_compress(std::span<const uint8_t> input,
                                                                const ZstdCompressDictionary& dictionary,
                                                                const ZstdOptions& options) {
  return compress_with(input, dictionary.get(), options);
}

std::expected<std::vector<uint8_t>, std::string> zstd_decompress(std::span<const uint8_t> input,
                                                                  std::size_t max_size) {
  return decompress_with(input, nullptr, max_size);
}

std::expected<std::vector<uint8_t>, std::string> zstd_decompress(std::span<const uint8_t> input,
                                                                  const ZstdDecompressDictionary& dictionary,
                                                                  std::size_t max_size) {
  return decompress_with(input, dictionary.get(), max_size);
}

ZstdContentSize zstd_frame_content_size(std::span<const uint8_t> input) {
  const unsigned long long size = ZSTD_getFrameContentSize(input.data(), input.size());
  if (size == ZSTD_CONTENTSIZE_ERROR) return {ZstdContentSize::State::Malformed};
  if (size == ZSTD_CONTENTSIZE_UNKNOWN) return {ZstdContentSize::State::Unknown};
  return {ZstdContentSize::State::Known, size};
}

ZstdContentSize zstd_total_content_size(std::span<const uint8_t> input) {
  uint64_t total = 0;
  bool unknown = false;
  while (!input.empty()) {
    const std::size_t frame = ZSTD_findFrameCompressedSize(input.data(), input.size());
    if (ZSTD_isError(frame) || frame == 0 || frame > input.size()) return {ZstdContentSize::State::Malformed};
    const ZstdContentSize one = zstd_frame_content_size(input);
    if (one.state == ZstdContentSize::State::Malformed) return one;
    if (one.state == ZstdContentSize::State::Unknown) {
      unknown = true;
    } else if (one.size > UINT64_MAX - total) {
      return {ZstdContentSize::State::Malformed};
    } else {
      total += one.size;
    }
    input = input.subspan(frame);
  }
  if (unknown) return {ZstdContentSize::State::Unknown};
  return {ZstdContentSize::State::Known, total};
}

uint32_t zstd_frame_dictionary_id(std::span<const uint8_t> input) {
  return ZSTD_getDictID_fromFrame(input.data(), input.size());
}

}  // namespace platform::compress
