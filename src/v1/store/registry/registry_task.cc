#include "v1/store/registry/registry_task.h"

#include <string_view>

#include "v1/registry/descriptor.h"
#include "v1/registry/object.h"

namespace v1::store::registry {

namespace {

using v1::registry::schema::Task;
using v1::registry::schema::TaskStatus;

// A field of the body of the task's variant, found by name through the
// schema's descriptors (which address records through void*); nullptr when
// the body has no such field.
void* task_body_field(const Task& task, std::string_view name) {
  static const v1::registry::desc::TypeDesc* const type = v1::registry::desc::find_type("Task");
  const auto& variant = type->union_->variants[task.variant];
  void* body = variant.addr(const_cast<Task*>(&task));
  for (const auto& f : variant.body->fields)
    if (f.name == name) return f.addr(body);
  return nullptr;
}

}  // namespace

TaskSchedule RegistryTask::schedule() const {
  // Every body ends with its status.
  const auto& status = *static_cast<const TaskStatus*>(task_body_field(task_, "status"));
  TaskSchedule s{static_cast<uint8_t>(status.variant), std::nullopt};
  switch (status.variant) {
    case TaskStatus::kPending: s.due = static_cast<uint64_t>(status.pending.due); break;
    case TaskStatus::kRetry: s.due = static_cast<uint64_t>(status.retry.due); break;
    case TaskStatus::kStalled: s.due = static_cast<uint64_t>(status.stalled.due); break;
    default: break;
  }
  return s;
}

void RegistryTask::set_document_id(uint64_t document_id) {
  if (auto* field = task_body_field(task_, "documentId")) *static_cast<v1::registry::types::Id*>(field) = document_id;
}

void RegistryTask::encode(Bytes& out) const {
  const auto stored = v1::registry::Object::from(task_).encode();
  out.insert(out.end(), stored.begin(), stored.end());
}

std::size_t RegistryTask::size_hint() const {
  if (task_.variant != Task::kCalendarItipMessage) return 64;
  std::size_t total = 0;
  for (const auto& message : task_.calendarItipMessage.messages)
    total += message.value.iCalendarData.size() + message.value.summary.size();
  return total;
}

}  // namespace v1::store::registry
