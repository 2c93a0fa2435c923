#include "platform/hash/blake3.h"

#include <algorithm>
#include <bit>

namespace platform::hash {
namespace {

using Words8 = std::array<uint32_t, 8>;
using Words16 = std::array<uint32_t, 16>;

constexpr Words8 kIv = {0x6A09E667, 0xBB67AE85, 0x3C6EF372, 0xA54FF53A,
                        0x510E527F, 0x9B05688C, 0x1F83D9AB, 0x5BE0CD19};
constexpr std::array<size_t, 16> kPermutation = {2, 6, 3, 10, 7, 0, 4, 13, 1, 11, 12, 5, 9, 14, 15, 8};

constexpr uint32_t kChunkStart = 1 << 0;
constexpr uint32_t kChunkEnd = 1 << 1;
constexpr uint32_t kParent = 1 << 2;
constexpr uint32_t kRoot = 1 << 3;
constexpr uint32_t kDeriveKeyContext = 1 << 5;
constexpr uint32_t kDeriveKeyMaterial = 1 << 6;

constexpr size_t kBlockLen = 64;
constexpr size_t kChunkLen = 1024;

void g(Words16& s, size_t a, size_t b, size_t c, size_t d, uint32_t mx, uint32_t my) {
  s[a] = s[a] + s[b] + mx;
  s[d] = std::rotr(s[d] ^ s[a], 16);
  s[c] = s[c] + s[d];
  s[b] = std::rotr(s[b] ^ s[c], 12);
  s[a] = s[a] + s[b] + my;
  s[d] = std::rotr(s[d] ^ s[a], 8);
  s[c] = s[c] + s[d];
  s[b] = std::rotr(s[b] ^ s[c], 7);
}

// The compression function; returns the full 16-word state.
Words16 compress(const Words8& cv, const Words16& block, uint64_t counter, uint32_t block_len, uint32_t flags) {
  Words16 s = {cv[0], cv[1], cv[2], cv[3], cv[4], cv[5], cv[6], cv[7],
               kIv[0], kIv[1], kIv[2], kIv[3],
               static_cast<uint32_t>(counter), static_cast<uint32_t>(counter >> 32), block_len, flags};
  Words16 m = block;
  for (int r = 0; r < 7; ++r) {
    g(s, 0, 4, 8, 12, m[0], m[1]);
    g(s, 1, 5, 9, 13, m[2], m[3]);
    g(s, 2, 6, 10, 14, m[4], m[5]);
    g(s, 3, 7, 11, 15, m[6], m[7]);
    g(s, 0, 5, 10, 15, m[8], m[9]);
    g(s, 1, 6, 11, 12, m[10], m[11]);
    g(s, 2, 7, 8, 13, m[12], m[13]);
    g(s, 3, 4, 9, 14, m[14], m[15]);
    Words16 permuted;
    for (size_t i = 0; i < 16; ++i) permuted[i] = m[kPermutation[i]];
    m = permuted;
  }
  for (size_t i = 0; i < 8; ++i) {
    s[i] ^= s[i + 8];
    s[i + 8] ^= cv[i];
  }
  return s;
}

Words8 first8(const Words16& s) { return {s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7]}; }

Words16 block_words(const std::array<uint8_t, 64>& bytes) {
  Words16 w;
  for (size_t i = 0; i < 16; ++i) {
    w[i] = uint32_t{bytes[4 * i]} | uint32_t{bytes[4 * i + 1]} << 8 | uint32_t{bytes[4 * i + 2]} << 16 |
           uint32_t{bytes[4 * i + 3]} << 24;
  }
  return w;
}

Words16 parent_block(const Words8& left, const Words8& right) {
  Words16 w;
  std::copy(left.begin(), left.end(), w.begin());
  std::copy(right.begin(), right.end(), w.begin() + 8);
  return w;
}

// The inputs of a compression not yet performed: the last block of a chunk or
// a parent node, which becomes the root when nothing is merged above it.
struct Output {
  Words8 cv;
  Words16 block;
  uint64_t counter;
  uint32_t block_len;
  uint32_t flags;

  Words8 chaining_value() const { return first8(compress(cv, block, counter, block_len, flags)); }
  Blake3Digest root_bytes() const {
    Words16 s = compress(cv, block, 0, block_len, flags | kRoot);
    Blake3Digest out;
    for (size_t i = 0; i < 8; ++i) {
      for (size_t j = 0; j < 4; ++j) out[4 * i + j] = static_cast<uint8_t>(s[i] >> (8 * j));
    }
    return out;
  }
};

Output parent_output(const Words8& left, const Words8& right, const Words8& key, uint32_t flags) {
  return {key, parent_block(left, right), 0, kBlockLen, flags | kParent};
}

}  // namespace

Blake3Hasher::Blake3Hasher() : Blake3Hasher(kIv, 0) {}

Blake3Hasher::Blake3Hasher(const std::array<uint32_t, 8>& key, uint32_t flags)
    : key_(key), flags_(flags), chunk_cv_(key) {}

Blake3Hasher Blake3Hasher::derive_key(std::string_view context) {
  Blake3Hasher context_hasher(kIv, kDeriveKeyContext);
  context_hasher.update(context);
  Blake3Digest context_key = context_hasher.finalize();
  Words8 key;
  for (size_t i = 0; i < 8; ++i) {
    key[i] = uint32_t{context_key[4 * i]} | uint32_t{context_key[4 * i + 1]} << 8 |
             uint32_t{context_key[4 * i + 2]} << 16 | uint32_t{context_key[4 * i + 3]} << 24;
  }
  return Blake3Hasher(key, kDeriveKeyMaterial);
}

void Blake3Hasher::push_chunk_cv(const std::array<uint32_t, 8>& cv, uint64_t total_chunks) {
  // Each trailing zero bit of the chunk count completes one subtree.
  Words8 merged = cv;
  while ((total_chunks & 1) == 0) {
    merged = parent_output(cv_stack_.back(), merged, key_, flags_).chaining_value();
    cv_stack_.pop_back();
    total_chunks >>= 1;
  }
  cv_stack_.push_back(merged);
}

void Blake3Hasher::update(std::span<const uint8_t> data) {
  size_t i = 0;
  while (i < data.size()) {
    // A full chunk is closed only once more input arrives, since the last
    // chunk may be the root.
    if (size_t{blocks_compressed_} * kBlockLen + block_len_ == kChunkLen) {
      Output out{chunk_cv_, block_words(block_), chunk_counter_, block_len_, flags_ | kChunkEnd};
      push_chunk_cv(out.chaining_value(), chunk_counter_ + 1);
      ++chunk_counter_;
      chunk_cv_ = key_;
      block_ = {};
      block_len_ = 0;
      blocks_compressed_ = 0;
    }
    if (block_len_ == kBlockLen) {
      uint32_t start = blocks_compressed_ == 0 ? kChunkStart : 0;
      chunk_cv_ = first8(compress(chunk_cv_, block_words(block_), chunk_counter_, kBlockLen, flags_ | start));
      ++blocks_compressed_;
      block_ = {};
      block_len_ = 0;
    }
    size_t take = std::min(kBlockLen - block_len_, data.size() - i);
    std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(i), take, block_.begin() + block_len_);
    block_len_ = static_cast<uint8_t>(block_len_ + take);
    i += take;
  }
}

void Blake3Hasher::update(std::string_view data) {
  update({reinterpret_cast<const uint8_t*>(data.data()), data.size()});
}

Blake3Digest Blake3Hasher::finalize() const {
  uint32_t start = blocks_compressed_ == 0 ? kChunkStart : 0;
  Output out{chunk_cv_, block_words(block_), chunk_counter_, block_len_, flags_ | start | kChunkEnd};
  for (size_t n = cv_stack_.size(); n > 0; --n) {
    out = parent_output(cv_stack_[n - 1], out.chaining_value(), key_, flags_);
  }
  return out.root_bytes();
}

Blake3Digest blake3(std::span<const uint8_t> data) {
  Blake3Hasher h;
  h.update(data);
  return h.finalize();
}

Blake3Digest blake3(std::string_view data) {
  Blake3Hasher h;
  h.update(data);
  return h.finalize();
}

Blake3Digest blake3_derive_key(std::string_view context, std::span<const uint8_t> material) {
  Blake3Hasher h = Blake3Hasher::derive_key(context);
  h.update(material);
  return h.finalize();
}

}  // namespace platform::hash
