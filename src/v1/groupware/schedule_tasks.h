// The queued tasks of a calendar event: ids derived from the event's owner
// account and document. The owner's task is (account << 32) | document;
// another account's task the hashed form the task queue's keys derive from
// the same pair and that account's id (v1/store/task_id.h).
#pragma once

#include <cstdint>

namespace v1::groupware::calendar::schedule {

struct TaskRef {
  enum class Kind : uint32_t { Owner = 0, Account = 1 };
  Kind kind = Kind::Owner;
  uint32_t sub_id = 0;  // Account: the other account's id
  friend bool operator==(const TaskRef&, const TaskRef&) = default;
};

uint64_t task_id(uint32_t account_id, uint32_t document_id, const TaskRef& ref);

}  // namespace v1::groupware::calendar::schedule
