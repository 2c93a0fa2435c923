#include "target_v1/groupware/write_existing_pair.h"

#include "adapter_v1/store_error.h"
#include "platform/try.h"
#include "v1/store/value_key.h"

namespace target_v1::groupware {

model::Result<std::optional<ExistingPair>> read_existing_pair(const writer::WriteContext& context,
                                                              model::Collection collection, uint32_t document_id,
                                                              uint8_t property) {
  TW_TRY(auto record, writer::read_existing(context, collection, document_id));
  if (!record) return std::optional<ExistingPair>();
  auto second = context.store.get_archive(v1::store::ValueKey{context.account_id, static_cast<uint8_t>(collection),
                                                              document_id, v1::store::Property{property}});
  if (!second) return std::unexpected(adapter_v1::from_v1_store(std::move(second.error())));
  return std::optional<ExistingPair>(ExistingPair{std::move(*record), std::move(*second)});
}

}  // namespace target_v1::groupware
