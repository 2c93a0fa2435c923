// The queued tasks of a calendar event: ids derived from the event's owner
// account and document, and the step that removes the tasks a previous
// version of the event queued before the event is stored again.
//
// The owner's task is (account << 32) | document; another account's task
// the hashed form the task queue's keys derive from the same pair and that
// account's id (v1/store/task_id.h).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "v1/store/store.h"
#include "v1/store/write_batch.h"

namespace v1::groupware::calendar::schedule {

struct TaskRef {
  enum class Kind : uint32_t { Owner = 0, Account = 1 };
  Kind kind = Kind::Owner;
  uint32_t sub_id = 0;  // Account: the other account's id
  friend bool operator==(const TaskRef&, const TaskRef&) = default;
};

uint64_t task_id(uint32_t account_id, uint32_t document_id, const TaskRef& ref);

// A queued task's type (its variant's position among the registry's Task
// variants) and due time (a Failed status: all ones).
struct TaskDue {
  uint16_t type = 0;
  uint64_t due = 0;
  friend bool operator==(const TaskDue&, const TaskDue&) = default;
};

// The caller's table of an account's queued tasks: none; ids (ascending)
// not read yet; or ids read with their type and due time (type 0xFFFF: not
// queued). Resolved at the first reference whose id it lists.
struct PendingTasks {
  enum class State : uint8_t { None, Unresolved, Resolved };
  struct Entry {
    uint64_t id = 0;
    uint16_t type = 0;
    uint64_t due = 0;
    friend bool operator==(const Entry&, const Entry&) = default;
  };
  static constexpr uint16_t kNotQueued = 0xFFFF;
  State state = State::None;
  std::vector<uint64_t> ids;       // Unresolved
  std::vector<Entry> resolved;     // Resolved
};

// The task stored under `id`, or nothing when none is queued.
store::Result<std::optional<TaskDue>> read_task_due(const store::Store& store, uint64_t id);

// For each reference in order: when its task is queued, selects the owner
// account, collection 9 and the event document in `batch` and deletes the
// task's entry and due-index entry. A read failure ends the step with the
// error; the batch may then hold earlier deletions.
store::Result<void> step(const std::vector<TaskRef>& refs, store::WriteBatch& batch, PendingTasks& pending,
                         uint32_t account_id, uint32_t document_id, const store::Store& store);

}  // namespace v1::groupware::calendar::schedule
