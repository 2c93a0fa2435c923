// Values of version 0.16 change-log rows: the first byte is the row's
// collection, the rest its value, read as the source scan reads it (a change
// set, or the vanished ids or names of the collection).
#include <cstddef>
#include <cstdint>

#include "source_v016/change_log_value.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t collection = data[0];
  const source_v016::ByteView value(data + 1, size - 1);
  (void)source_v016::decode_change_set(value);
  if (!value.empty()) (void)source_v016::split_nul_strings(collection, value);
  return 0;
}
