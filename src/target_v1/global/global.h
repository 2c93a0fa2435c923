// The global data writers of the version 1 target: records that belong to
// no account (tasks, the spam model, telemetry, outbound reports, the
// queue), each list written in one batch of its own. A record that is not
// copied becomes an issue: a skipped warning about the record's object
// name and id; store errors end the call.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/report_item.h"
#include "model/result.h"
#include "platform/json/json.h"
#include "v1/registry/object.h"
#include "v1/store/store.h"

namespace target_v1::global {

// The stored singleton object of `kind` (id ObjectType::kSingletonId):
// nothing when absent.
model::Result<std::optional<v1::registry::Object>> read_singleton(const v1::store::Store& store,
                                                                  v1::registry::ObjectType kind);

// A task in its version 1 JSON form with its record id.
struct TaskRecord {
  platform::json::Json json;
  uint64_t id = 0;
};

// Schedules the tasks: a task is keyed by its derived id when it has one,
// else by its record id (the last task of each key wins). A task already
// stored under the key loses its due-time entry first. A record that does
// not read as a task is the issue "invalid v1 task: {}" about "Task".
model::Result<std::vector<model::ReportItem>> write_tasks(const v1::store::Store& store,
                                                          std::optional<uint64_t> byte_limit,
                                                          const std::vector<TaskRecord>& records);

// The spam model is copied only by the final run's spam model step: one
// issue per record ("spamClassifier" or "spamTrainer", id 0), nothing
// written.
std::vector<model::ReportItem> spam_model_issues(const std::vector<bool>& is_classifier);

}  // namespace target_v1::global
