#include "migrate/orchestrator/verify/task_digests.h"
#include "platform/json/json.h"

#include <fmt/format.h>

namespace migrate::orchestrator::verify {

std::expected<std::pair<uint64_t, state::ContentHash>, std::string> task_digest(TaskDigestContext& ctx,
                                                                                 uint64_t task_id,
                                                                                 const platform::json::Json& value) {
  auto canonical = ctx.canonicalize(ctx.task_kind, task_id, value);
  if (!canonical) return std::unexpected(canonical.error().message());
  ctx.buffer.clear();
  ctx.buffer = canonical->dump();
  const state::ContentHash digest = state::content_hash(ctx.buffer);
  uint64_t id = task_id;
  if (const auto* carried = platform::json::find(*canonical, "id"); carried != nullptr && carried->is_number_unsigned()) {
    id = carried->get<uint64_t>();
  }
  return std::pair{id, digest};
}

void task_digests(TaskDigestContext& ctx, std::map<uint64_t, platform::json::Json> tasks, MismatchRecorder& recorder) {
  for (const auto& [task_id, value] : tasks) {
    auto digest = task_digest(ctx, task_id, value);
    if (!digest) {
      const bool explained = ctx.explained.contains({"Task", task_id});
      recorder.global_mismatch("Task", task_id,
                               fmt::format("the converted source task is not a valid v1 task: {}", digest.error()),
                               explained);
      continue;
    }
    ctx.digests.insert_or_assign(digest->first, TaskDigest{task_id, digest->second});
  }
}

}  // namespace migrate::orchestrator::verify
