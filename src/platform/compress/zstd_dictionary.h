// Prepared zstd dictionaries: the dictionary is digested once and then shared
// read-only by every thread that compresses or decompresses with it.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>

struct ZSTD_CDict_s;
struct ZSTD_DDict_s;

namespace platform::compress {

// A dictionary prepared for compression at a fixed level. Copies share the
// prepared state; it stays valid as long as a copy exists.
class ZstdCompressDictionary {
 public:
  // Copies `dictionary` (a zstd dictionary or raw content). Fails with the
  // library's text when it cannot be prepared.
  static std::expected<ZstdCompressDictionary, std::string> create(std::span<const uint8_t> dictionary,
                                                                   int level);

  // The identifier written into frames (0 for raw content).
  uint32_t id() const { return id_; }
  int level() const { return level_; }
  const ZSTD_CDict_s* get() const { return dict_.get(); }

 private:
  ZstdCompressDictionary(std::shared_ptr<ZSTD_CDict_s> dict, uint32_t id, int level)
      : dict_(std::move(dict)), id_(id), level_(level) {}

  std::shared_ptr<ZSTD_CDict_s> dict_;
  uint32_t id_;
  int level_;
};

// A dictionary prepared for decompression; shared like the compression one.
class ZstdDecompressDictionary {
 public:
  static std::expected<ZstdDecompressDictionary, std::string> create(std::span<const uint8_t> dictionary);

  uint32_t id() const { return id_; }
  const ZSTD_DDict_s* get() const { return dict_.get(); }

 private:
  ZstdDecompressDictionary(std::shared_ptr<ZSTD_DDict_s> dict, uint32_t id) : dict_(std::move(dict)), id_(id) {}

  std::shared_ptr<ZSTD_DDict_s> dict_;
  uint32_t id_;
};

// The identifier of a zstd dictionary (its bytes 4..7 after the magic number),
// 0 when `dictionary` is not in the zstd dictionary format.
uint32_t zstd_dictionary_id(std::span<const uint8_t> dictionary);

}  // namespace platform::compress
