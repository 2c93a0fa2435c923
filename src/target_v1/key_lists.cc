#include "target_v1/key_lists.h"

#include "v1/store/value_key.h"

namespace target_v1::key_lists {
namespace {

constexpr uint16_t kKeyListDataStore = 28;
constexpr uint16_t kDmarcInternalReport = 33;
constexpr uint16_t kTlsInternalReport = 113;

KeyEntry key_entry_of(v1::store::ValueClass cls) {
  KeyEntry out;
  out.subspace = cls.subspace();
  out.key.reserve(cls.serialized_size() + 1);
  v1::store::ValueKey::serialize(cls, out.key, 0, 0, 0, false);
  out.value_class = std::move(cls);
  return out;
}

KeyEntry registry_object_entry(uint16_t kind, uint64_t id) {
  return key_entry_of(v1::store::RegistryClass(v1::store::RegistryObject{kind, id}));
}

}  // namespace

std::vector<KeyEntry> task_keys(const std::vector<GlobalRecordRef>& records) {
  std::vector<KeyEntry> out;
  for (const auto& r : records) {
    if (r.kind_tag != 2) continue;
    v1::store::TaskQueueClass task;
    task.form = v1::store::TaskQueueClass::Form::Task;
    task.id = v1::store::TaskId::explicit_id(r.id);
    out.push_back(key_entry_of(task));
  }
  return out;
}

std::vector<KeyEntry> internal_report_keys(const std::vector<GlobalRecordRef>& records) {
  std::vector<KeyEntry> out;
  for (const auto& r : records) {
    if (r.kind_tag != 1) continue;
    out.push_back(registry_object_entry(r.flag != 0 ? kTlsInternalReport : kDmarcInternalReport, r.id));
  }
  return out;
}

std::vector<KeyEntry> registry_keys_by_name(const std::vector<NamedObjectRef>& refs) {
  std::vector<KeyEntry> out;
  for (const auto& r : refs) {
    const auto kind = v1::registry::ObjectType::parse_prefixed(r.name);
    if (!kind || kind->id() == kKeyListDataStore) continue;
    out.push_back(registry_object_entry(kind->id(), r.id.value_or(v1::registry::ObjectType::kSingletonId)));
  }
  return out;
}

std::vector<KeyEntry> registry_keys(
    const std::vector<std::pair<std::optional<uint64_t>, v1::registry::ObjectType>>& refs) {
  std::vector<KeyEntry> out;
  for (const auto& [id, kind] : refs) {
    if (kind.id() == kKeyListDataStore) continue;
    out.push_back(registry_object_entry(kind.id(), id.value_or(v1::registry::ObjectType::kSingletonId)));
  }
  return out;
}

}  // namespace target_v1::key_lists
