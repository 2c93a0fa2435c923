// Stored archives of version 0.16: the trailer check, the check value and the
// LZ4 payload, the layout check of each archived type over the payload, then
// the plain stored numbers.
#include <cstddef>
#include <cstdint>

#include "v016/store/archive.h"
#include "v016/store/archive_access.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  v016::store::ByteView stored(data, size);
  if (auto archive = v016::store::Archive::unpack(stored)) {
    using v016::store::ArchivedType;
    for (auto type = static_cast<uint8_t>(ArchivedType::EmailMetadata);
         type <= static_cast<uint8_t>(ArchivedType::QueuedMessage); ++type) {
      (void)archive->access(static_cast<ArchivedType>(type));
    }
  }
  (void)v016::store::deserialize_u64_value(stored);
  (void)v016::store::deserialize_u32_value(stored);
  return 0;
}
