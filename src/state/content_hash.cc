#include "state/content_hash.h"

#include "platform/hash/xxh3.h"

namespace state {

ContentHash content_hash(std::span<const uint8_t> bytes) { return platform::hash::xxh3_128(bytes).canonical(); }

ContentHash content_hash(std::string_view bytes) { return platform::hash::xxh3_128(bytes).canonical(); }

}  // namespace state
