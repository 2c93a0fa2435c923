#include "v1/store/scheduled_task.h"

#include <limits>

#include "v1/store/internal_error.h"
#include "v1/store/value_class.h"
#include "v1/store/write_batch.h"

namespace v1::store {
namespace {

constexpr std::string_view kNoDocumentId = "task type does not carry a document id";

}  // namespace

Bytes encode_task(const SchedulableTask& task) {
  Bytes out;
  out.reserve(256);
  task.encode(out);
  return out;
}

uint64_t task_due_time(const TaskSchedule& schedule) {
  return schedule.due.value_or(std::numeric_limits<uint64_t>::max());
}

Bytes task_due_value(uint8_t form) {
  switch (form) {
    case 1: return Bytes{0x01};
    case 3: return Bytes{0x02};
    default: return {};
  }
}

Result<CommitValue::Output> AtCommitTask::serialize_at_commit(const AssignedIds& ids) const {
  const uint32_t document_id = ids.id_at(slot_);
  if (!is_document_task(task_->kind())) unreachable(kNoDocumentId);
  std::unique_ptr<SchedulableTask> task = task_->clone();
  task->set_document_id(document_id);
  return Output{encode_task(*task), std::nullopt};
}

WriteBatch& WriteBatch::schedule_task(TaskId id, std::unique_ptr<SchedulableTask> task, TaskDocument document) {
  const uint8_t kind = task->kind();
  const TaskSchedule schedule = task->schedule();
  const ValueClass record = TaskQueueClass{TaskQueueClass::Form::Task, id};
  switch (document.mode) {
    case TaskDocument::Mode::WithDocument: {
      if (!is_document_task(kind)) unreachable(kNoDocumentId);
      task->set_document_id(document.value);
      Bytes bytes = encode_task(*task);
      const std::size_t size = bytes.size();
      push_value(record, OpSet{std::move(bytes)}, size);
      break;
    }
    case TaskDocument::Mode::AsIs: {
      Bytes bytes = encode_task(*task);
      const std::size_t size = bytes.size();
      push_value(record, OpSet{std::move(bytes)}, size);
      break;
    }
    case TaskDocument::Mode::AtCommit: {
      auto value = std::make_shared<const AtCommitTask>(std::move(task), document.value);
      const std::size_t size = value->size_hint();
      push_value(record, OpSetAtCommit{std::move(value)}, size);
      break;
    }
  }
  if (schedule.due) task_kinds |= uint32_t{1} << (kind % 32);
  set(TaskQueueClass{TaskQueueClass::Form::Due, id, kind, task_due_time(schedule)}, task_due_value(schedule.form));
  return *this;
}

}  // namespace v1::store
