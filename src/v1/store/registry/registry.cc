#include "v1/store/registry/registry.h"

#include <chrono>

#include "platform/codec/fixed.h"
#include "v1/store/key_reader.h"
#include "v1/store/registry/keys.h"

namespace v1::store::registry {

using v1::registry::ObjectType;

namespace {
}  // namespace

Registry::Registry(Store store, Settings settings) {
  auto state = std::make_shared<State>();
  state->store = std::move(store);
  state->settings = std::move(settings);
  state_ = std::move(state);
}

Result<std::optional<HashedObject>> Registry::get(ObjectType kind, uint64_t id) const {
  if (kind == kDataStoreKind) {
    auto local = get_local();
    if (!local) {
      return std::unexpected(
          Error(trc::RegistryEvent::LocalReadError).caused_by(TW_TRC_LOCATION).reason(std::move(local.error())));
    }
    if (!*local) return std::optional<HashedObject>();
    return std::optional<HashedObject>(HashedObject{std::move(**local), 0});
  }
  const ValueKey key{0, 0, 0, registry::object_class(kind.id(), id)};
  return store().get_value<HashedObject>(key, [](ByteView k, ByteView v) { return registry::decode_object(k, v); });
}

Result<void> Registry::list(ObjectType kind, const registry::RecordSink& sink) const {
  IterateParams params;
  params.subspace = registry::object_class(kind.id(), 0).subspace();
  platform::codec::put_u16_be(params.begin, kind.id());
  params.end = params.begin;
  params.end.insert(params.end.end(), 8, 0xFF);
  auto done = store().iterate(params, registry::list_closure(kind, sink));
  if (!done) return std::unexpected(std::move(done.error()).caused_by(TW_TRC_LOCATION));
  return {};
}

Result<std::vector<registry::LinkedObject>> Registry::linked_objects(ObjectType kind, uint64_t id) const {
  IterateParams params;
  params.subspace = 'g';
  params.values = false;
  params.begin = ValueKey{0, 0, 0, RegistryClass{RegistryLink{kind.id(), id, 0, 0}}}.serialize();
  params.end = ValueKey{0, 0, 0, RegistryClass{RegistryLink{kind.id(), id, 0xFFFF, UINT64_MAX}}}.serialize();
  std::vector<registry::LinkedObject> out;
  auto done = store().iterate(params, registry::linked_objects_closure(out));
  if (!done) return std::unexpected(std::move(done.error()).caused_by(TW_TRC_LOCATION));
  return out;
}

uint64_t Registry::next_time_id() const {
  using namespace std::chrono;
  const auto since_unix = system_clock::now().time_since_epoch();
  const auto epoch = seconds(kIdEpochSeconds);
  const uint64_t millis =
      since_unix > epoch ? static_cast<uint64_t>(duration_cast<milliseconds>(since_unix - epoch).count()) : 0;
  const uint64_t seq = state_->sequence.fetch_add(1) & 0xFFF;
  return (millis << 21) | (seq << 9) | 1;
}

Result<registry::WriteResult> Registry::write(const registry::WriteOp& op) const {
  if (const auto* insert = std::get_if<registry::InsertOp>(&op)) return insert_or_update(insert, nullptr);
  if (const auto* update = std::get_if<registry::UpdateOp>(&op)) return insert_or_update(nullptr, update);
  return remove(std::get<registry::DeleteOp>(op));
}


ScanFn list_closure(ObjectType kind, const RecordSink& sink) {
  return [kind, &sink](ByteView key, ByteView value) -> Result<bool> {
    auto id = deserialize_be_u64(key, 2);
    if (!id) return std::unexpected(std::move(id.error()));
    if (sink(*id, kind, record_hash(value), value)) return true;
    return std::unexpected(with_value(Error(trc::RegistryEvent::DeserializationError)
                                          .caused_by(TW_TRC_LOCATION)
                                          .ctx(trc::Key::Id, trc::Value::uint(*id))
                                          .details(kind.as_str()),
                                      value));
  };
}

ScanFn linked_objects_closure(std::vector<LinkedObject>& out) {
  return [&out](ByteView key, ByteView) -> Result<bool> {
    auto kind = deserialize_be_u16(key, 12);
    if (!kind) return std::unexpected(std::move(kind.error()));
    if (*kind >= kObjectTypeCount) {
      return std::unexpected(with_key(Error(trc::RegistryEvent::DeserializationError).caused_by(TW_TRC_LOCATION), key));
    }
    auto id = deserialize_be_u64(key, 14);
    if (!id) return std::unexpected(std::move(id.error()));
    out.push_back({*id, ObjectType(*kind)});
    return true;
  };
}

ScanFn index_lookup_closure(const std::vector<Bytes>& candidates, std::optional<IndexMatch>& match) {
  return [&candidates, &match](ByteView key, ByteView value) -> Result<bool> {
    auto it = std::lower_bound(candidates.begin(), candidates.end(), key,
                               [](const Bytes& a, ByteView b) { return key_less(a, b); });
    if (it == candidates.end() || key_less(key, *it)) return true;
    const auto position = static_cast<std::size_t>(it - candidates.begin());
    if (match && position >= match->position) return true;
    auto object = decode_object_key(value);
    if (!object) return std::unexpected(std::move(object.error()));
    match = IndexMatch{position, object->id, object->object_type};
    return true;
  };
}

}  // namespace v1::store::registry
