// Fuzz target: the registry records of a version 1 store. Selector byte
// bit 0 clear: the rest is a record key (2-byte length) and its value, read
// as the source reads a listed record. Set: a kind number (two bytes, taken
// modulo the number of kinds) and a value; bit 1 reads the value as a task
// instead. A decoded object is turned into its JSON form, validated,
// indexed, and written and read back once more: the second reading must
// give the same JSON, or a value the tool read would not survive a copy.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "fuzz/v1_fuzz_input.h"
#include "platform/json/json.h"
#include "v1/registry/index/index_entry.h"
#include "v1/registry/object.h"
#include "v1/registry/validation_error.h"
#include "v1/store/key_reader.h"
#include "v1/store/registry/record.h"

namespace {

void use_registry_object(const v1::registry::Object& object) {
  const platform::json::Json json = object.serialize();
  v1::registry::ValidationErrors errors;
  (void)object.validate(errors);
  {
    v1::registry::IndexKeySet keys;
    object.index_keys(keys);
  }
  const std::vector<uint8_t> written = object.encode();
  auto again = v1::store::registry::decode_object_of(object.object_type().id(), v1::store::ByteView(written));
  if (!again || again->object.serialize() != json) {
    std::fprintf(stderr, "a decoded registry object does not read back the same after writing\n");
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz_v1::FuzzInput in(data, size);
  const uint8_t selector = in.byte();
  if ((selector & 1) == 0) {
    const std::vector<uint8_t> key = in.part();
    const std::vector<uint8_t> value = in.rest_bytes();
    auto decoded = v1::store::registry::decode_object(v1::store::ByteView(key), v1::store::ByteView(value));
    if (decoded) use_registry_object(decoded->object);
    return 0;
  }
  const uint16_t kind = static_cast<uint16_t>(in.u16() % v1::store::registry::kObjectTypeCount);
  const std::vector<uint8_t> value = in.rest_bytes();
  if ((selector & 2) != 0) {
    auto task = v1::store::registry::decode_task(v1::store::ByteView(value));
    if (task) use_registry_object(*task);
    return 0;
  }
  auto decoded = v1::store::registry::decode_object_of(kind, v1::store::ByteView(value));
  if (decoded) use_registry_object(decoded->object);
  return 0;
}
