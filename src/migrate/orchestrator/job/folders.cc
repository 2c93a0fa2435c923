#include <algorithm>

#include "migrate/orchestrator/account_job_shaping.h"
#include "migrate/orchestrator/context.h"
#include "migrate/orchestrator/job/account_job.h"
#include "migrate/orchestrator/job/batch_writer.h"
#include "migrate/orchestrator/job/parallel_copy.h"

namespace migrate::orchestrator::job {

std::expected<void, RunError> write_folders(AccountJob& job, std::vector<model::SourceObject> folders, WriteMode mode,
                                            std::stop_token st) {
  order_file_nodes(
      folders, [](const model::SourceObject& o) { return o.document_id; },
      [](const model::SourceObject& o) { return o.parent_id; });
  return write_page(job, Page{model::Collection::FileNode, std::move(folders)}, mode, st);
}

std::expected<void, RunError> copy_folders(AccountJob& job, std::stop_token st) {
  Context& ctx = *job.context;
  const auto c = model::Collection::FileNode;
  const uint32_t limit = static_cast<uint32_t>(std::clamp<uint64_t>(ctx.settings.batch_ops, 1, UINT32_MAX));
  std::vector<model::SourceObject> folders;
  std::optional<uint32_t> cursor;
  auto source = ctx.source;
  while (true) {
    if (ctx.shutdown_requested()) return std::unexpected(RunError::interrupted());
    ctx.rate_limiter->acquire(limit, st);
    std::optional<std::vector<uint8_t>> after;
    if (cursor) after = scan_position(*cursor);
    auto page = ctx.retry([&] { return source->scan_records(job.account_id, c, after, limit); }, st);
    if (!page) return std::unexpected(RunError::store(std::move(page.error())));
    SourcePage checked = to_source_page(std::move(*page));
    auto next = check_source_page(checked, c, cursor);
    if (!next) return std::unexpected(RunError::store(std::move(next.error())));
    if (!*next) break;
    cursor = **next;
    for (auto& o : checked.records)
      if (!o.has_content) folders.push_back(std::move(o));
  }
  return write_folders(job, std::move(folders), WriteMode::MaybePresent, st);
}

}  // namespace migrate::orchestrator::job
