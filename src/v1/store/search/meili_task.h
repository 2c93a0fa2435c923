// The records a Meilisearch search service answers with: a write returns
// its task's id ({"taskUid": n}); the task resource, polled until the task
// ends, holds among other members
//
//   { "status": "enqueued" | "processing" | "succeeded" | "failed" | "canceled" | other text,
//     "error":  null | { "message": string, "code": string | null, ... } }
//
// Members this system does not read are ignored. A member given twice, a
// missing "status" or "message", or a value of the wrong JSON type makes
// the record unreadable; the waiting back end treats that as a failed call.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "generic/registry/read_error.h"
#include "platform/json/json_fwd.h"

namespace v1::store::search {

// The readers' failure, worded like the JSON facility's generic errors
// ("missing field `message`", "invalid type: integer `5`, expected a string").
using ReadError = generic::registry::ReadError;

// Texts compare exactly; any text outside the five gives Unknown.
enum class TaskStatus : uint8_t { Enqueued, Processing, Succeeded, Failed, Canceled, Unknown };

struct TaskError {
  std::string message;
  std::optional<std::string> code;
  friend bool operator==(const TaskError&, const TaskError&) = default;
};

struct Task {
  TaskStatus status = TaskStatus::Unknown;
  std::optional<TaskError> error;
  friend bool operator==(const Task&, const Task&) = default;
};

struct TaskUid {
  uint64_t task_uid = 0;
};

// The member "status": a string, or the object form of a variant (one
// member named by the status text, holding null).
std::expected<TaskStatus, ReadError> read_task_status(const platform::json::Json& value);

// The member "error": null gives none. `duplicates` (from the parse) tells
// members given twice; null when the value was not parsed from a text.
std::expected<std::optional<TaskError>, ReadError> read_task_error(const platform::json::Json& value,
                                                                   const platform::json::DuplicateKeys* duplicates);

// A task record and a write's reply, from their JSON texts.
std::expected<Task, ReadError> parse_task(std::string_view text);
std::expected<TaskUid, ReadError> parse_task_uid(std::string_view text);

}  // namespace v1::store::search
