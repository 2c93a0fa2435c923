#include "migrate/orchestrator/context.h"
#include "migrate/orchestrator/job/account_job.h"
#include "migrate/orchestrator/job/parallel_copy.h"

namespace migrate::orchestrator::job {

std::expected<void, RunError> copy_collection_full(uint64_t position, AccountJob& job, model::Collection c,
                                                   bool rewrite_all, std::stop_token st) {
  const uint8_t code = static_cast<uint8_t>(c);
  if (!collection_selected(*job.context, c)) return {};
  if (find_cursor(job, code, state::CursorMode::Checkpoint)) return {};
  uint64_t bound = position;
  if (const JobCursor* started = find_cursor(job, code, state::CursorMode::Started)) {
    bound = started->last_id;
  } else if (job.collection_bounds[code] < position) {
    bound = job.collection_bounds[code];
    if (auto r = save_collection_checkpoint(job, code, state::CursorMode::Started, bound, st); !r) return r;
  }
  // File nodes: folders are written before the pipeline copies the files.
  const bool folders_first = c == model::Collection::FileNode;
  if (folders_first) {
    if (auto r = copy_folders(job, st); !r) return r;
  }
  if (auto r = run_parallel_copy(job, c, folders_first, rewrite_all, st); !r) return r;
  return save_collection_checkpoint(job, code, state::CursorMode::Checkpoint, bound, st);
}

}  // namespace migrate::orchestrator::job
