#include "platform/json/json.h"
#include "v1/store/search/meili_task.h"

#include <array>

namespace v1::store::search {
namespace {

using platform::json::DuplicateKeys;
using platform::json::Json;

std::optional<ReadError> repeated(const Json& object, const DuplicateKeys* duplicates,
                                  std::initializer_list<std::string_view> names) {
  if (duplicates == nullptr) return std::nullopt;
  for (const std::string& key : duplicates->of(object)) {
    for (std::string_view name : names) {
      if (key == name) return ReadError::duplicate_field(name);
    }
  }
  return std::nullopt;
}

std::expected<std::string, ReadError> read_string(const Json& value) {
  if (!value.is_string()) return std::unexpected(ReadError::invalid_type(value, "a string"));
  return value.get<std::string>();
}

TaskStatus status_of(std::string_view text) {
  static constexpr std::array<std::pair<std::string_view, TaskStatus>, 5> kTexts{{
      {"enqueued", TaskStatus::Enqueued},
      {"processing", TaskStatus::Processing},
      {"succeeded", TaskStatus::Succeeded},
      {"failed", TaskStatus::Failed},
      {"canceled", TaskStatus::Canceled},
  }};
  for (const auto& [name, status] : kTexts) {
    if (name == text) return status;
  }
  return TaskStatus::Unknown;
}

std::expected<Json, ReadError> parse_text(std::string_view text, DuplicateKeys& duplicates) {
  auto parsed = platform::json::parse(text, duplicates);
  if (!parsed) return std::unexpected(ReadError::custom(parsed.error().text()));
  return std::move(*parsed);
}

}  // namespace

std::expected<TaskStatus, ReadError> read_task_status(const Json& value) {
  if (value.is_string()) return status_of(value.get_ref<const std::string&>());
  if (value.is_object() && value.size() == 1) {
    const auto& [name, body] = *value.get_ref<const Json::object_t&>().begin();
    if (!body.is_null()) return std::unexpected(ReadError::invalid_type(body, "unit variant"));
    return status_of(name);
  }
  return std::unexpected(ReadError::invalid_type(value, "enum TaskStatus"));
}

std::expected<std::optional<TaskError>, ReadError> read_task_error(const Json& value,
                                                                   const DuplicateKeys* duplicates) {
  if (value.is_null()) return std::nullopt;
  if (!value.is_object()) return std::unexpected(ReadError::invalid_type(value, "struct TaskError"));
  if (auto twice = repeated(value, duplicates, {"message", "code"})) return std::unexpected(std::move(*twice));
  TaskError error;
  const Json* message = platform::json::find(value, "message");
  if (message == nullptr) return std::unexpected(ReadError::missing_field("message"));
  auto text = read_string(*message);
  if (!text) return std::unexpected(std::move(text.error()));
  error.message = std::move(*text);
  if (const Json* code = platform::json::find(value, "code"); code != nullptr && !code->is_null()) {
    auto code_text = read_string(*code);
    if (!code_text) return std::unexpected(std::move(code_text.error()));
    error.code = std::move(*code_text);
  }
  return error;
}

std::expected<Task, ReadError> parse_task(std::string_view text) {
  DuplicateKeys duplicates;
  auto json = parse_text(text, duplicates);
  if (!json) return std::unexpected(std::move(json.error()));
  if (!json->is_object()) return std::unexpected(ReadError::invalid_type(*json, "struct Task"));
  if (auto twice = repeated(*json, &duplicates, {"status", "error"})) return std::unexpected(std::move(*twice));
  const Json* status = platform::json::find(*json, "status");
  if (status == nullptr) return std::unexpected(ReadError::missing_field("status"));
  Task task;
  auto read_status = read_task_status(*status);
  if (!read_status) return std::unexpected(std::move(read_status.error()));
  task.status = *read_status;
  if (const Json* error = platform::json::find(*json, "error")) {
    auto read_error = read_task_error(*error, &duplicates);
    if (!read_error) return std::unexpected(std::move(read_error.error()));
    task.error = std::move(*read_error);
  }
  return task;
}

std::expected<TaskUid, ReadError> parse_task_uid(std::string_view text) {
  DuplicateKeys duplicates;
  auto json = parse_text(text, duplicates);
  if (!json) return std::unexpected(std::move(json.error()));
  if (!json->is_object()) return std::unexpected(ReadError::invalid_type(*json, "struct TaskUid"));
  if (auto twice = repeated(*json, &duplicates, {"taskUid"})) return std::unexpected(std::move(*twice));
  const Json* uid = platform::json::find(*json, "taskUid");
  if (uid == nullptr) return std::unexpected(ReadError::missing_field("taskUid"));
  if (uid->is_number_unsigned()) return TaskUid{uid->get<uint64_t>()};
  if (uid->is_number_integer()) return std::unexpected(ReadError::invalid_value(*uid, "u64"));
  return std::unexpected(ReadError::invalid_type(*uid, "u64"));
}

}  // namespace v1::store::search
