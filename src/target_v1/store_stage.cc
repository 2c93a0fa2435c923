#include "target_v1/store_stage.h"

#include "adapter_v1/store_error.h"
#include "target_v1/claim.h"

namespace target_v1::store_stage {

model::Result<bool> subspace_has_keys(const v1::store::Store& store, uint8_t subspace) {
  v1::store::IterateParams params;
  params.subspace = subspace;
  params.end.assign(512, 0xFF);
  params.limit = 1;
  params.values = false;
  bool seen = false;
  auto scanned = store.iterate(params, [&](v1::store::ByteView, v1::store::ByteView) -> v1::store::Result<bool> {
    seen = true;
    return false;
  });
  if (!scanned) return std::unexpected(adapter_v1::from_v1_store(std::move(scanned.error())));
  return seen;
}

model::Result<StoreStage> holds_data_in(const v1::store::Store& store, const std::optional<std::string_view>& tables) {
  const auto listed = [&](char letter) { return !tables || tables->find(letter) != std::string_view::npos; };
  if (listed('u')) {
    auto version = store.get_u32(claim::schema_version_key());
    if (!version) return std::unexpected(adapter_v1::from_v1_store(std::move(version.error())));
    if (*version) return StoreStage::version(**version);
  }
  for (const char letter : kSubspaceOrder) {
    if (letter == 'z' || letter == 'm' || !listed(letter)) continue;
    auto has = subspace_has_keys(store, static_cast<uint8_t>(letter));
    if (!has) return std::unexpected(std::move(has.error()));
    if (*has) return StoreStage::holds();
  }
  return StoreStage::empty();
}

model::Result<StoreStage> holds_data(const v1::store::Store& store) { return holds_data_in(store, std::nullopt); }

}  // namespace target_v1::store_stage
