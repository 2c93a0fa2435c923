#include "platform/compress/zstd_dictionary.h"

#include <zstd.h>

namespace platform::compress {

uint32_t zstd_dictionary_id(std::span<const uint8_t> dictionary) {
  return ZSTD_getDictID_fromDict(dictionary.data(), dictionary.size());
}

std::expected<ZstdCompressDictionary, std::string> ZstdCompressDictionary::create(
    std::span<const uint8_t> dictionary, int level) {
  ZSTD_CDict* dict = ZSTD_createCDict(dictionary.data(), dictionary.size(), level);
  if (dict == nullptr) return std::unexpected(std::string("zstd could not prepare the dictionary"));
  std::shared_ptr<ZSTD_CDict> owned(dict, [](ZSTD_CDict* d) { ZSTD_freeCDict(d); });
  return ZstdCompressDictionary(std::move(owned), zstd_dictionary_id(dictionary), level);
}

std::expected<ZstdDecompressDictionary, std::string> ZstdDecompressDictionary::create(
    std::span<const uint8_t> dictionary) {
  ZSTD_DDict* dict = ZSTD_createDDict(dictionary.data(), dictionary.size());
  if (dict == nullptr) return std::unexpected(std::string("zstd could not prepare the dictionary"));
  std::shared_ptr<ZSTD_DDict> owned(dict, [](ZSTD_DDict* d) { ZSTD_freeDDict(d); });
  return ZstdDecompressDictionary(std::move(owned), zstd_dictionary_id(dictionary));
}

}  // namespace platform::compress
