#include "v1/groupware/schedule_tasks.h"

#include "v1/store/task_id.h"

namespace v1::groupware::calendar::schedule {

uint64_t task_id(uint32_t account_id, uint32_t document_id, const TaskRef& ref) {
  const store::TaskId id =
      ref.kind == TaskRef::Kind::Owner ? store::TaskId::document() : store::TaskId::hashed(ref.sub_id);
  return store::resolve_task_id(id, account_id, document_id);
}

}  // namespace v1::groupware::calendar::schedule
