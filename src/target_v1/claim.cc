#include "target_v1/claim.h"

#include <algorithm>

#include "adapter_v1/store_error.h"
#include "platform/hash/xxh3.h"
#include "target_v1/error.h"
#include "target_v1/store_stage.h"

namespace target_v1::claim {
namespace {

constexpr uint8_t kClaimSubspace = 'u';

v1::store::ValueClass raw_class(v1::store::Bytes key) { return v1::store::Raw{std::move(key), kClaimSubspace}; }

bool holds_identity(const std::optional<v1::store::Bytes>& stored, const Identity& id) {
  return stored && stored->size() == id.size() && std::equal(id.begin(), id.end(), stored->begin());
}

bool is_assertion_failure(const v1::trc::Error& error) {
  return error.event_type() == v1::store::assert_value_failed().event_type();
}

}  // namespace

v1::store::RawKey schema_version_key() { return {v1::store::Bytes{0x00}, kClaimSubspace}; }
v1::store::Bytes identity_key() { return {0x00, 0xFF}; }
v1::store::Bytes generation_key() { return {0x00, 0xFE}; }

model::Error other_state_directory_error() {
  return fatal_error(
      "the v1 target was created by another state directory; use the --state that created it, or a new empty target");
}

model::Error unclaimed_data_error() {
  return fatal_error(
      "the v1 target holds data but was not created by this state directory (no claim is stored); use the --state "
      "that created it, or a new empty target");
}

model::Result<std::optional<v1::store::Bytes>> read_key(const v1::store::Store& store, v1::store::ByteView key) {
  const v1::store::RawKey raw{v1::store::Bytes(key.begin(), key.end()), kClaimSubspace};
  auto read = store.get_value<v1::store::Bytes>(raw, [](v1::store::ByteView, v1::store::ByteView value) {
    return v1::store::Result<v1::store::Bytes>(v1::store::Bytes(value.begin(), value.end()));
  });
  if (!read) return std::unexpected(adapter_v1::from_v1_store(std::move(read.error())));
  return std::move(*read);
}

model::Result<std::optional<Generation>> read_generation(const v1::store::Store& store) {
  auto stored = read_key(store, generation_key());
  if (!stored) return std::unexpected(std::move(stored.error()));
  if (!*stored) return std::optional<Generation>();
  if ((*stored)->size() != Generation{}.size()) {
    return std::unexpected(fatal_error("the v1 target holds a malformed claim generation"));
  }
  Generation out{};
  std::copy((*stored)->begin(), (*stored)->end(), out.begin());
  return std::optional<Generation>(out);
}

model::Result<void> check(const v1::store::Store& store, const TargetClaim& claim) {
  auto stored = read_key(store, identity_key());
  if (!stored) return std::unexpected(std::move(stored.error()));
  if (*stored) {
    if (holds_identity(*stored, claim.id)) return {};
    return std::unexpected(other_state_directory_error());
  }
  if (!claim.expect_claim) return {};
  auto stage = store_stage::holds_data(store);
  if (!stage) return std::unexpected(std::move(stage.error()));
  if (stage->kind != store_stage::StoreStage::Kind::Empty) return std::unexpected(unclaimed_data_error());
  return {};
}

void write_identity(const std::optional<Identity>& identity, v1::store::WriteBatch& batch) {
  if (!identity) return;
  batch.set(raw_class(identity_key()), v1::store::Bytes(identity->begin(), identity->end()));
}

model::Result<bool> advance_generation(const v1::store::Store& store, const std::optional<Generation>& recorded,
                                       const Generation& fresh) {
  auto stored = read_generation(store);
  if (!stored) return std::unexpected(std::move(stored.error()));
  if (*stored == fresh) return true;
  if (*stored != recorded) return false;

  v1::store::WriteBatch batch;
  batch.assert_value(raw_class(generation_key()),
                     recorded ? v1::store::AssertValue::hash(platform::hash::xxh3_64(*recorded))
                              : v1::store::AssertValue::absent());
  batch.set(raw_class(generation_key()), v1::store::Bytes(fresh.begin(), fresh.end()));
  auto committed = store.commit(batch);
  if (committed) return true;
  if (!is_assertion_failure(committed.error())) return std::unexpected(adapter_v1::from_v1_store(std::move(committed.error())));

  auto again = read_generation(store);
  if (!again) return std::unexpected(std::move(again.error()));
  if (*again == fresh) return true;
  if (*again == recorded) {
    return std::unexpected(model::Error(
        model::ErrorClass::Transient,
        "the claim generation swap of the v1 target failed although the stored generation still matches; the "
        "outcome is unknown, retry with the same generation"));
  }
  return false;
}

}  // namespace target_v1::claim
