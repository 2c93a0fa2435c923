// Canonical digests of the converted source tasks, keyed by task id, which
// the verification of global data compares with the tasks in the target.
// A task the target's settings schema does not accept is recorded as a
// mismatch instead.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "migrate/orchestrator/verify/mismatch.h"
#include "model/error.h"
#include "platform/json/json_fwd.h"
#include "state/content_hash.h"

namespace migrate::orchestrator::verify {

// The target version's canonical form of one settings object (kind name, id,
// JSON value): v1's in the forward direction, v0.16's in a rollback.
using Canonicalize = std::function<std::expected<platform::json::Json, model::Error>(
    std::string_view kind, std::optional<uint64_t> id, const platform::json::Json& value)>;

struct TaskDigest {
  uint64_t task_id = 0;
  state::ContentHash digest{};
  friend bool operator==(const TaskDigest&, const TaskDigest&) = default;
};

// The parts of the verification context that the task digests use.
struct TaskDigestContext {
  Canonicalize canonicalize;
  // The kind name under which a task is canonicalised.
  std::string task_kind = "Task";
  // Objects whose mismatches count as explained.
  std::set<std::pair<std::string, std::optional<uint64_t>>> explained;
  // Reused for every canonical text.
  std::string buffer;
  std::unordered_map<uint64_t, TaskDigest> digests;
};

// (resulting id, digest) of one task, or the canonicalisation failure text.
std::expected<std::pair<uint64_t, state::ContentHash>, std::string> task_digest(TaskDigestContext& ctx,
                                                                                 uint64_t task_id,
                                                                                 const platform::json::Json& value);

// Fills ctx.digests from the tasks (ascending id); a task that does not
// canonicalise becomes a mismatch of object "Task" with its id.
void task_digests(TaskDigestContext& ctx, std::map<uint64_t, platform::json::Json> tasks, MismatchRecorder& recorder);

}  // namespace migrate::orchestrator::verify
