// Background tasks queued in a write batch (WriteBatch::schedule_task).
//
// A task lives in the task queue subspace 'f' under two keys:
//
//   record := 0x00 task_id:8be                          value: stored task
//   due    := 0x01 0x00 kind:1 due:8be task_id:8be       value: form_tag
//   form_tag := (empty, schedule form 0 or 2) | 0x01 (form 1) | 0x02 (form 3)
//
// A task without a due time (form 2) is queued with due 0xFFFFFFFFFFFFFFFF,
// after every dated task of its kind. The stored task is the registry's
// stored value: format byte 0x00, the encoded object, the codec's wrapper.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "v1/store/bytes.h"
#include "v1/store/operation.h"

namespace v1::store {

// When a task is due: its schedule form (0 to 3) and, for forms 0, 1 and 3,
// its due time.
struct TaskSchedule {
  uint8_t form = 0;
  std::optional<uint64_t> due;
};

// What the task queue needs to know of a task. The registry's task kind
// implements it; kinds 0, 1 and 2 (the document tasks) carry a document id.
class SchedulableTask {
 public:
  virtual ~SchedulableTask() = default;

  // The ordinal of the task's variant.
  virtual uint8_t kind() const = 0;
  virtual TaskSchedule schedule() const = 0;
  // REQUIRES: is_document_task(kind()).
  virtual void set_document_id(uint64_t document_id) = 0;
  // Appends the stored form (format byte 0x00 first).
  virtual void encode(Bytes& out) const = 0;
  // The estimated length of the stored form, counted into the batch size
  // of a task encoded at commit: 64, except for kind 2, whose estimate is
  // the total length of the two text fields of each element of its list.
  virtual std::size_t size_hint() const = 0;
  virtual std::unique_ptr<SchedulableTask> clone() const = 0;
};

inline bool is_document_task(uint8_t kind) { return kind <= 2; }

// How schedule_task fills a task's document id.
struct TaskDocument {
  enum class Mode : uint8_t { WithDocument, AtCommit, AsIs };
  Mode mode = Mode::AsIs;
  uint32_t value = 0;  // the document id (WithDocument) or the id slot (AtCommit)

  static TaskDocument with_document(uint32_t document_id) { return {Mode::WithDocument, document_id}; }
  static TaskDocument at_commit(uint32_t slot) { return {Mode::AtCommit, slot}; }
  static TaskDocument as_is() { return {Mode::AsIs, 0}; }
};

// A document task whose document id is the id the commit assigns to `slot`;
// encoded only then.
class AtCommitTask final : public CommitValue {
 public:
  AtCommitTask(std::unique_ptr<SchedulableTask> task, uint32_t slot) : task_(std::move(task)), slot_(slot) {}

  // The encoded task with the slot's id as its document id; reports no
  // number. REQUIRES: the slot was assigned.
  Result<Output> serialize_at_commit(const AssignedIds& ids) const override;
  std::size_t size_hint() const override { return task_->size_hint(); }

 private:
  std::unique_ptr<SchedulableTask> task_;
  uint32_t slot_;
};

// The stored form of `task`, with room for 256 bytes reserved.
Bytes encode_task(const SchedulableTask& task);

// The due time of a schedule: its own, or 0xFFFFFFFFFFFFFFFF for none.
uint64_t task_due_time(const TaskSchedule& schedule);

// The value of the due-time entry: 01 for form 1, 02 for form 3, else empty.
Bytes task_due_value(uint8_t form);

}  // namespace v1::store
