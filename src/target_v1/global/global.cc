#include "target_v1/global/global.h"

#include <unordered_map>
#include <utility>

#include "adapter_v1/store_error.h"
#include "model/global.h"
#include "target_v1/global/batch.h"
#include "target_v1/global/global_records.h"
#include "target_v1/prefetch.h"
#include "v1/registry/schema/task.h"
#include "v1/store/registry/record.h"
#include "v1/store/registry/registry.h"
#include "v1/store/registry/registry_task.h"
#include "v1/store/scheduled_task.h"

namespace target_v1::global {
namespace {

using v1::registry::ObjectType;

v1::store::ValueClass task_record_class(uint64_t key_id) {
  return v1::store::TaskQueueClass{v1::store::TaskQueueClass::Form::Task, v1::store::TaskId::explicit_id(key_id), 0, 0};
}

}  // namespace

model::Result<std::optional<v1::registry::Object>> read_singleton(const v1::store::Store& store, ObjectType kind) {
  const v1::store::Registry registry(store, v1::store::Registry::Settings{});
  auto found = registry.get(kind, ObjectType::kSingletonId);
  if (!found) return std::unexpected(adapter_v1::from_v1_store(std::move(found.error())));
  if (!*found) return std::optional<v1::registry::Object>();
  return std::optional(std::move((*found)->object));
}

model::Result<std::vector<model::ReportItem>> write_tasks(const v1::store::Store& store,
                                                          std::optional<uint64_t> byte_limit,
                                                          const std::vector<TaskRecord>& records) {
  std::vector<model::ReportItem> issues;
  struct Read {
    v1::registry::schema::Task task;
    uint64_t key_id = 0;
  };
  std::vector<Read> tasks;
  for (const auto& record : records) {
    auto object = v1::registry::json::deserialize_object(ObjectType(v1::registry::schema::Task::kKind), record.json);
    if (!object) {
      issues.push_back(record_issue("invalid v1 task: " + object.error().text(), "Task", record.id));
      continue;
    }
    const auto& kind = object->descriptor();
    const std::optional<uint64_t> derived = kind.derived_id ? kind.derived_id(object->record()) : std::nullopt;
    tasks.push_back({*static_cast<const v1::registry::schema::Task*>(object->record()), derived.value_or(record.id)});
  }
  std::unordered_map<uint64_t, std::size_t> last;
  for (std::size_t i = 0; i < tasks.size(); ++i) last[tasks[i].key_id] = i;
  std::vector<prefetch::PrefetchKey> keys;
  std::vector<std::size_t> kept;
  for (std::size_t i = 0; i < tasks.size(); ++i) {
    if (last[tasks[i].key_id] != i) continue;
    kept.push_back(i);
    keys.push_back(prefetch::key_of(task_record_class(tasks[i].key_id)));
  }
  if (kept.empty()) return issues;
  auto stored = prefetch::prefetch(store, std::move(keys));
  if (!stored) return std::unexpected(std::move(stored.error()));

  writer::ObjectWriteBatch batch = new_batch(byte_limit);
  for (std::size_t i : kept) {
    const uint64_t key_id = tasks[i].key_id;
    const prefetch::PrefetchKey key = prefetch::key_of(task_record_class(key_id));
    if (const v1::store::Bytes* value = stored->find(key.subspace, key.key)) {
      auto old = v1::store::registry::decode_task(*value);
      if (!old) return std::unexpected(adapter_v1::from_v1_store(std::move(old.error())));
      const v1::store::registry::RegistryTask old_task(*static_cast<const v1::registry::schema::Task*>(old->record()));
      batch.batch.clear(v1::store::TaskQueueClass{v1::store::TaskQueueClass::Form::Due,
                                                  v1::store::TaskId::explicit_id(key_id), old_task.kind(),
                                                  v1::store::task_due_time(old_task.schedule())});
    }
    batch.batch.schedule_task(v1::store::TaskId::explicit_id(key_id),
                              std::make_unique<v1::store::registry::RegistryTask>(std::move(tasks[i].task)),
                              v1::store::TaskDocument::as_is());
    account_record(batch, 0);
  }
  if (auto done = writer::commit(store, batch); !done) return std::unexpected(std::move(done.error()));
  return issues;
}

std::vector<model::ReportItem> spam_model_issues(const std::vector<bool>& is_classifier) {
  std::vector<model::ReportItem> out;
  for (bool classifier : is_classifier) out.push_back(spam_model_issue(
        std::string(model::spam_kind_object_name(classifier ? model::SpamKind::Classifier : model::SpamKind::Trainer))));
  return out;
}

}  // namespace target_v1::global
