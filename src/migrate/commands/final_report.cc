#include "migrate/commands/final_report.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <map>
#include <set>

#include "migrate/commands/outstanding.h"
#include "migrate/commands/report.h"
#include "state/sqlite/state_db.h"

namespace migrate::commands::final_report {
namespace fs = std::filesystem;
namespace {

constexpr std::size_t kPresentSlice = 1024;

constexpr std::string_view kChecklist =
    "Cutover checklist:\n"
    "  1. Start the v1 server with the --target configuration.\n"
    "  2. Check the v1 logs for errors.\n"
    "  3. Check that the search index rebuild progresses: every copied object is queued for indexing.\n"
    "  4. Tell users that OAuth clients must sign in again.\n"
    "  5. Expect CalDAV, CardDAV and WebDAV clients to fetch their data once more.\n"
    "  6. Keep the v0.16 store until v1 is confirmed to work. With a shared blob store, going back to v0.16 now "
    "requires tarnwick-migrate rollback into a new store.\n";

std::error_code os_error(int err) { return std::error_code(err, std::system_category()); }

// Writes `text` to `tmp` (mode 0600), syncs it and renames it to `path`.
std::expected<void, std::error_code> replace_file(const fs::path& path, std::string_view text) {
  const fs::path tmp = path.string() + ".tmp";
  int fd;
  do {
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return std::unexpected(os_error(errno));
  auto fail = [&](int err) {
    ::close(fd);
    ::unlink(tmp.c_str());
    return std::unexpected(os_error(err));
  };
  if (::fchmod(fd, 0600) != 0) return fail(errno);
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) return fail(errno);
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(tmp.c_str());
    return std::unexpected(os_error(err));
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    const int err = errno;
    ::unlink(tmp.c_str());
    return std::unexpected(os_error(err));
  }
  return {};
}

// Settings objects the v1 target does not yet write when they carry an id:
// archived items and spam training samples (written with entries of their
// own per account) and stored external reports (report-id bookkeeping).
// Each one is refused, so it stays in the v0.16 store only.
constexpr std::array<std::string_view, 5> kUnwrittenKinds = {
    "ArchivedItem", "SpamTrainingSample", "ArfExternalReport", "DmarcExternalReport", "TlsExternalReport"};

// "Settings objects not copied: N" with one line per kind that has any;
// nothing when none was refused.
std::expected<std::string, CommandError> not_copied_section(const state::sqlite::StateDb& db) {
  auto names = db.registry_object_names().await_reply();
  if (!names) return std::unexpected(CommandError(std::move(names.error())));
  std::uint64_t total = 0;
  std::string lines;
  for (const std::string& name : *names) {
    const std::string_view bare = std::string_view(name).starts_with("x:") ? std::string_view(name).substr(2) : name;
    if (std::find(kUnwrittenKinds.begin(), kUnwrittenKinds.end(), bare) == kUnwrittenKinds.end()) continue;
    auto rows = db.registry_objects_of_kind(name).await_reply();
    if (!rows) return std::unexpected(CommandError(std::move(rows.error())));
    const auto refused = static_cast<std::uint64_t>(std::count_if(
        rows->begin(), rows->end(), [](const state::RegistryRow& r) { return r.status == state::RegistryStatus::Error; }));
    if (refused == 0) continue;
    total += refused;
    lines += fmt::format("  {}: {}\n", bare, refused);
  }
  if (total == 0) return std::string();
  return fmt::format("\nSettings objects not copied: {}\n", total) + lines +
         "  This program does not yet write archived items, spam training samples and external reports that carry "
         "an id; they stay in the v0.16 store only.\n";
}

void section(std::string& out, std::string_view title, const std::vector<state::ReportRow>& rows) {
  out += fmt::format("\n{}: {}\n", title, rows.size());
  if (!rows.empty()) out += report::format_rows(rows, cli::ReportFormat::Text);
}

}  // namespace

std::string_view cutover_checklist() { return kChecklist; }

std::expected<bool, CommandError> write_final_report(const fs::path& state_dir, std::string_view summary,
                                                     const FinishedRun& run, const PresentIds& present_ids) {
  auto db = state::sqlite::StateDb::open(state_dir, state::sqlite::OpenMode::ReadOnly);
  if (!db) return std::unexpected(CommandError(std::move(db.error())));
  auto done = db->meta(state::MetaKey::FinalDone).await_reply();
  if (!done) return std::unexpected(CommandError(std::move(done.error())));
  if (!*done) return false;

  std::vector<state::ReportRow> rows;
  for (model::Severity severity : {model::Severity::Error, model::Severity::Warning}) {
    state::ReportFilter filter;
    filter.severity = severity;
    auto read = db->report_rows(filter).await_reply();
    if (!read) return std::unexpected(CommandError(std::move(read.error())));
    rows.insert(rows.end(), std::make_move_iterator(read->begin()), std::make_move_iterator(read->end()));
  }
  state::ReportFilter verify_filter;
  verify_filter.severity = model::Severity::Verify;
  verify_filter.run = run.verification_run.value_or(run.run_id);
  auto mismatches = db->report_rows(verify_filter).await_reply();
  if (!mismatches) return std::unexpected(CommandError(std::move(mismatches.error())));

  OutstandingContext context;
  context.current_runs = run.interrupted_runs;
  context.current_runs.push_back(run.run_id);
  std::set<std::string> kinds;
  std::map<std::pair<std::uint32_t, model::Collection>, std::vector<std::uint32_t>> documents;
  std::uint64_t error_rows = 0, warning_rows = 0;
  for (const state::ReportRow& row : rows) {
    (row.severity == model::Severity::Error ? error_rows : warning_rows) += 1;
    if (row.severity != model::Severity::Error || !row.object) continue;
    if (!row.account_id) {
      kinds.insert(*row.object);
      continue;
    }
    const auto collection = model::collection_from_name(*row.object);
    if (collection && row.object_id && *row.object_id >= 0 && *row.object_id < (std::int64_t{1} << 32)) {
      documents[{*row.account_id, *collection}].push_back(static_cast<std::uint32_t>(*row.object_id));
    }
  }
  for (const std::string& kind : kinds) {
    auto objects = db->registry_objects_of_kind(kind).await_reply();
    if (!objects) return std::unexpected(CommandError(std::move(objects.error())));
    for (const state::RegistryRow& object : *objects) context.registry_states.emplace(object.key, object.status);
  }
  for (auto& [group, ids] : documents) {
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    for (std::size_t at = 0; at < ids.size(); at += kPresentSlice) {
      const std::vector<std::uint32_t> slice(ids.begin() + static_cast<std::ptrdiff_t>(at),
                                             ids.begin() + static_cast<std::ptrdiff_t>(std::min(ids.size(), at + kPresentSlice)));
      auto present = present_ids(group.first, group.second, slice);
      if (!present) return std::unexpected(CommandError::with_context("cannot ask the v1 target", present.error()));
      for (std::uint32_t id : *present) context.resolved.insert({group.first, group.second, id});
    }
  }
  const Outstanding outstanding = outstanding_rows(std::move(rows), context);

  std::string text;
  text.reserve(4096);
  text += fmt::format("Final report of the v0.16 to v1 migration (run {})\n\n", run.run_id);
  text += summary;
  section(text, "Outstanding errors", outstanding.errors);
  section(text, "Verification mismatches of this run", *mismatches);
  section(text, "Outstanding warnings (drops, truncations, clamps, skips and other changes)", outstanding.warnings);
  text += fmt::format(
      "\nEarlier rows that were resolved or superseded by a later row: {} errors, {} warnings (list them with "
      "tarnwick-migrate report).\n",
      error_rows - outstanding.errors.size(), warning_rows - outstanding.warnings.size());
  auto not_copied = not_copied_section(*db);
  if (!not_copied) return std::unexpected(std::move(not_copied.error()));
  text += *not_copied;
  text += "\n";
  text += kChecklist;
  if (auto written = replace_file(state_dir / kFileName, text); !written) {
    return std::unexpected(CommandError(written.error()));
  }
  return true;
}

}  // namespace migrate::commands::final_report
