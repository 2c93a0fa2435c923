#include "target_v016/finalize/document_ids.h"

#include <utility>

#include "adapter_v016/object_field.h"
#include "adapter_v016/store_error.h"
#include "generic/trc/location.h"
#include "v016/store/key_reader.h"
#include "v016/store/store_error.h"

namespace target_v016::finalize {

namespace vs = v016::store;

vs::IterateCallback document_ids_callback(std::vector<uint64_t>& out) {
  return [&out](vs::ByteView key, vs::ByteView) -> vs::Result<bool> {
    auto id = vs::deserialize_be_u32(key, key.size() < 4 ? key.size() : key.size() - 4);
    if (!id) return std::unexpected(std::move(id.error()));
    out.push_back(*id);
    return true;
  };
}

model::Result<std::vector<uint64_t>> collect_document_ids(const vs::Store& store, uint32_t account,
                                                          uint8_t collection) {
  std::vector<uint64_t> ids;
  auto scan = vs::IterateParams::range(
                  vs::ValueKey{account, collection, 0, vs::ValueClass::Property{adapter_v016::kObjectField}},
                  vs::ValueKey{account, collection, UINT32_MAX, vs::ValueClass::Property{adapter_v016::kObjectField}})
                  .keys_only();
  auto scanned = vs::caused_by(store.iterate(scan, document_ids_callback(ids)), TW_TRC_LOCATION);
  if (!scanned) return std::unexpected(adapter_v016::into_model_error(std::move(scanned.error())));
  return ids;
}

}  // namespace target_v016::finalize
