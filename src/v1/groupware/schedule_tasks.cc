#include "v1/groupware/schedule_tasks.h"

#include <algorithm>
#include <limits>
#include <map>

#include "v1/registry/object.h"
#include "v1/registry/schema/task.h"
#include "v1/store/ranges/read_ranges.h"
#include "v1/store/registry/record.h"
#include "v1/store/task_id.h"
#include "v1/store/value_key.h"

namespace v1::groupware::calendar::schedule {
namespace {

using v1::registry::schema::Task;
using v1::registry::schema::TaskStatus;

constexpr uint8_t kEventCollection = 9;

const TaskStatus& status_of_task(const Task& t) {
  switch (t.variant) {
    case Task::kCalendarAlarmEmail: return t.calendarAlarmEmail.status;
    case Task::kCalendarAlarmNotification: return t.calendarAlarmNotification.status;
    case Task::kCalendarItipMessage: return t.calendarItipMessage.status;
    case Task::kMergeThreads: return t.mergeThreads.status;
    case Task::kDmarcReport: return t.dmarcReport.status;
    case Task::kTlsReport: return t.tlsReport.status;
    case Task::kRestoreArchivedItem: return t.restoreArchivedItem.status;
    case Task::kDestroyAccount: return t.destroyAccount.status;
    case Task::kAccountMaintenance: return t.accountMaintenance.status;
    case Task::kTenantMaintenance: return t.tenantMaintenance.status;
    case Task::kStoreMaintenance: return t.storeMaintenance.status;
    case Task::kSpamFilterMaintenance: return t.spamFilterMaintenance.status;
    case Task::kAcmeRenewal: return t.acmeRenewal.status;
    case Task::kDkimManagement: return t.dkimManagement.status;
    case Task::kDnsManagement: return t.dnsManagement.status;
    case Task::kShareRevokeCleanup: return t.shareRevokeCleanup.status;
    case Task::kDmarcReportWindow: return t.dmarcReportWindow.status;
    case Task::kTlsReportWindow: return t.tlsReportWindow.status;
    case Task::kExternalPublicKeyMaintenance: return t.externalPublicKeyMaintenance.status;
    default: return t.blobRecode.status;
  }
}

store::Result<TaskDue> decode_task_due(store::ByteView value) {
  auto object = store::registry::decode_task(value);
  if (!object) return std::unexpected(std::move(object.error()));
  const Task* task = object->get<Task>();
  if (task == nullptr) {
    return std::unexpected(store::unexpected_error("a task-queue record that is not a task", TW_TRC_LOCATION));
  }
  const TaskStatus& status = status_of_task(*task);
  uint64_t due = std::numeric_limits<uint64_t>::max();
  switch (status.variant) {
    case TaskStatus::kPending: due = static_cast<uint64_t>(status.pending.due); break;
    case TaskStatus::kRetry: due = static_cast<uint64_t>(status.retry.due); break;
    case TaskStatus::kStalled: due = static_cast<uint64_t>(status.stalled.due); break;
    default: break;
  }
  return TaskDue{task->variant, due};
}

store::ValueKey task_entry_key(uint64_t id) {
  return store::ValueKey{0, 0, 0, store::TaskQueueClass{store::TaskQueueClass::Form::Task, store::TaskId::explicit_id(id), 0, 0}};
}

// Reads every listed task in one multi-key read; the table is left None on
// failure and Resolved otherwise.
store::Result<void> resolve_pending(PendingTasks& pending, const store::Store& store) {
  std::vector<uint64_t> ids = std::exchange(pending.ids, {});
  pending.state = PendingTasks::State::None;
  std::vector<PendingTasks::Entry> entries;
  entries.reserve(ids.size());
  for (uint64_t id : ids) entries.push_back({id, PendingTasks::kNotQueued, 0});
  if (ids.size() == 1) {
    auto due = read_task_due(store, ids[0]);
    if (!due) return std::unexpected(std::move(due.error()));
    if (*due) entries[0] = {ids[0], (*due)->type, (*due)->due};
  } else {
    std::vector<store::IterateParams> ranges;
    ranges.reserve(ids.size());
    for (uint64_t id : ids) {
      const store::ValueKey key = task_entry_key(id);
      store::IterateParams p;
      p.subspace = key.subspace();
      p.begin = key.serialize();
      p.end = p.begin;
      ranges.push_back(std::move(p));
    }
    std::map<store::Bytes, std::size_t> index_of;
    for (std::size_t i = 0; i < ids.size(); ++i) index_of.emplace(task_entry_key(ids[i]).serialize(), i);
    auto read = store::ranges::read_ranges(
        store, std::move(ranges), [&](store::ByteView key, store::ByteView value) -> store::Result<bool> {
          auto it = index_of.find(store::Bytes(key.begin(), key.end()));
          if (it == index_of.end()) return true;
          auto due = decode_task_due(value);
          if (!due) return std::unexpected(std::move(due.error()));
          entries[it->second] = {ids[it->second], due->type, due->due};
          return true;
        });
    if (!read) return std::unexpected(std::move(read.error()).caused_by(TW_TRC_LOCATION));
  }
  pending.resolved = std::move(entries);
  pending.state = PendingTasks::State::Resolved;
  return {};
}

const PendingTasks::Entry* find_resolved(const PendingTasks& pending, uint64_t id) {
  auto it = std::lower_bound(pending.resolved.begin(), pending.resolved.end(), id,
                             [](const PendingTasks::Entry& e, uint64_t v) { return e.id < v; });
  return it != pending.resolved.end() && it->id == id ? &*it : nullptr;
}

}  // namespace

uint64_t task_id(uint32_t account_id, uint32_t document_id, const TaskRef& ref) {
  const store::TaskId id =
      ref.kind == TaskRef::Kind::Owner ? store::TaskId::document() : store::TaskId::hashed(ref.sub_id);
  return store::resolve_task_id(id, account_id, document_id);
}

store::Result<std::optional<TaskDue>> read_task_due(const store::Store& store, uint64_t id) {
  auto due = store.get_value<TaskDue>(task_entry_key(id),
                                      [](store::ByteView, store::ByteView value) { return decode_task_due(value); });
  if (!due) return std::unexpected(std::move(due.error()).caused_by(TW_TRC_LOCATION));
  return due;
}

store::Result<void> step(const std::vector<TaskRef>& refs, store::WriteBatch& batch, PendingTasks& pending,
                         uint32_t account_id, uint32_t document_id, const store::Store& store) {
  for (const TaskRef& ref : refs) {
    const uint64_t id = task_id(account_id, document_id, ref);
    if (pending.state == PendingTasks::State::Unresolved &&
        std::binary_search(pending.ids.begin(), pending.ids.end(), id)) {
      if (auto r = resolve_pending(pending, store); !r) return r;
    }
    std::optional<TaskDue> due;
    if (const auto* e = pending.state == PendingTasks::State::Resolved ? find_resolved(pending, id) : nullptr) {
      if (e->type != PendingTasks::kNotQueued) due = TaskDue{e->type, e->due};
    } else {
      auto read = read_task_due(store, id);
      if (!read) return std::unexpected(std::move(read.error()));
      due = *read;
    }
    if (!due) continue;
    batch.with_account_id(account_id);
    batch.with_collection(kEventCollection);
    batch.with_document(document_id);
    const store::TaskId key_id =
        ref.kind == TaskRef::Kind::Owner ? store::TaskId::document() : store::TaskId::hashed(ref.sub_id);
    batch.clear(store::TaskQueueClass{store::TaskQueueClass::Form::Task, key_id, 0, 0});
    batch.clear(store::TaskQueueClass{store::TaskQueueClass::Form::Due, key_id, static_cast<uint8_t>(due->type),
                                      due->due});
  }
  return {};
}

}  // namespace v1::groupware::calendar::schedule
