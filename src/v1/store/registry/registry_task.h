// A registry `Task` object as the store's task queue sees it
// (v1/store/scheduled_task.h): the variant is the task kind, the status
// gives the schedule, and the stored value is the registry's.
#pragma once

#include <cstdint>
#include <memory>

#include "v1/registry/schema/task.h"
#include "v1/store/scheduled_task.h"

namespace v1::store::registry {

class RegistryTask final : public SchedulableTask {
 public:
  explicit RegistryTask(v1::registry::schema::Task task) : task_(std::move(task)) {}

  const v1::registry::schema::Task& task() const { return task_; }

  // The variant index (0 to 19).
  uint8_t kind() const override { return static_cast<uint8_t>(task_.variant); }
  // The status variant is the form (Pending 0, Retry 1, Failed 2,
  // Stalled 3); a failed task has no due time.
  TaskSchedule schedule() const override;
  // Sets `documentId` of the calendar alarm and iTIP message variants.
  void set_document_id(uint64_t document_id) override;
  // The registry's stored value of the task (format byte 0x00 first).
  void encode(Bytes& out) const override;
  // 64; for an iTIP message task the summed lengths of each message's
  // iCalendar data and summary.
  std::size_t size_hint() const override;
  std::unique_ptr<SchedulableTask> clone() const override { return std::make_unique<RegistryTask>(*this); }

 private:
  v1::registry::schema::Task task_;
};

}  // namespace v1::store::registry
