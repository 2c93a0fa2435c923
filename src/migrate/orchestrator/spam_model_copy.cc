#include "migrate/orchestrator/spam_model_copy.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "migrate/orchestrator/context.h"
#include "migrate/orchestrator/spam_model_reports.h"

namespace migrate::orchestrator::spam {

namespace {

constexpr std::array<model::SpamKind, 2> kKinds{model::SpamKind::Classifier, model::SpamKind::Trainer};

// All pages of one store's spam_model group.
struct GroupRead {
  std::vector<model::SpamModel> records;
  std::vector<model::ReportItem> items;
};

std::expected<GroupRead, RunError> read_group(Context& ctx, model::Source& source, std::stop_token st) {
  GroupRead out;
  const uint64_t limit = std::max<uint64_t>(ctx.settings.batch_ops, 1);
  std::optional<model::GlobalCursorBytes> cursor;
  while (true) {
    if (ctx.shutdown_requested()) return std::unexpected(RunError::interrupted());
    auto page = ctx.retry([&] { return source.global_data(model::GlobalGroup::SpamModel, cursor, limit); }, st);
    if (!page) return std::unexpected(RunError::store(std::move(page.error())));
    auto* records = std::get_if<std::vector<model::SpamModel>>(&page->records);
    if (records == nullptr)
      return std::unexpected(RunError::store(model::Error::fatal("the spam model page holds records of another group")));
    for (auto& item : page->items) out.items.push_back(std::move(item));
    for (auto& record : *records) out.records.push_back(std::move(record));
    if (!page->next) break;
    if (cursor && *page->next == *cursor)
      return std::unexpected(RunError::store(model::Error::fatal("source spam model pages did not advance")));
    cursor = std::move(page->next);
  }
  return out;
}

const model::SpamModel* first_of(const std::vector<model::SpamModel>& records, model::SpamKind kind) {
  for (const auto& record : records)
    if (record.kind() == kind) return &record;
  return nullptr;
}

bool contains(const std::vector<model::SpamKind>& kinds, model::SpamKind kind) {
  return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

bool names(const model::ReportItem& item, model::SpamKind kind) {
  const auto* named = item.object.as_named();
  return named != nullptr && named->name == model::spam_kind_object_name(kind);
}

model::ReportItem row(model::SpamKind kind, model::Severity severity, model::ReportCategory category,
                      std::string message) {
  model::ReportItem item;
  item.message = std::move(message);
  item.object = model::ReportObject::named(std::string(model::spam_kind_object_name(kind)), 0);
  item.category = category;
  item.severity = severity;
  return item;
}

}  // namespace

std::vector<model::SpamKind> unreadable_kinds(const std::vector<model::ReportItem>& items) {
  std::vector<model::SpamKind> kinds;
  for (bool trainer : skipped_spam_models(items))
    kinds.push_back(trainer ? model::SpamKind::Trainer : model::SpamKind::Classifier);
  return kinds;
}

std::expected<uint64_t, RunError> copy_spam_model(Context& ctx, model::Source& reader, std::stop_token st) {
  if (!ctx.settings.selected(model::Category::SpamModel)) return 0;

  model::Source& source = *ctx.source;
  if (auto opened = ctx.retry([&] { return source.blob_store(); }, st); !opened)
    return std::unexpected(RunError::store(std::move(opened.error())));
  auto read = read_group(ctx, source, st);
  if (!read) return std::unexpected(std::move(read.error()));
  const auto unreadable = unreadable_kinds(read->items);

  std::vector<model::SpamModelUpdate> plan;
  for (auto kind : kKinds) {
    if (contains(unreadable, kind)) continue;
    if (const auto* record = first_of(read->records, kind)) {
      plan.push_back(model::SpamModelUpdate{model::SpamModelUpdate::Write{*record}});
    } else {
      plan.push_back(model::SpamModelUpdate{model::SpamModelUpdate::Absent{kind}});
    }
  }

  model::Target& target = *ctx.target;
  auto written = ctx.retry([&] { return target.write_spam_model(plan); }, st);
  if (!written) return std::unexpected(RunError::store(std::move(written.error())));
  std::vector<model::ReportItem> write_items = std::move(*written);

  if (auto opened = ctx.retry([&] { return reader.blob_store(); }, st); !opened)
    return std::unexpected(RunError::store(std::move(opened.error())));
  auto back = read_group(ctx, reader, st);
  if (!back) return std::unexpected(std::move(back.error()));
  const auto unreadable_back = unreadable_kinds(back->items);

  std::vector<model::ReportItem> notes;
  std::vector<model::ReportItem> mismatches;
  for (auto kind : kKinds) {
    const auto* s = first_of(read->records, kind);
    const auto* t = first_of(back->records, kind);
    if (contains(unreadable, kind)) {
      std::string reason;
      for (const auto& item : read->items) {
        if (names(item, kind)) {
          reason = item.message;
          break;
        }
      }
      if (t != nullptr) {
        notes.push_back(row(kind, model::Severity::Info, model::ReportCategory::Changed,
                            fmt::format("the source spam model cannot be read ({}); the target already holds a "
                                        "readable model and it was kept",
                                        reason)));
      } else {
        notes.push_back(row(kind, model::Severity::Warning, model::ReportCategory::Skipped,
                            fmt::format("the source spam model cannot be read ({}); the stored model was left untouched",
                                        reason)));
      }
      continue;
    }
    const bool not_stored = std::any_of(write_items.begin(), write_items.end(), [&](const model::ReportItem& item) {
      return item.category == model::ReportCategory::Skipped && names(item, kind);
    });
    if (not_stored) continue;
    const char* message = nullptr;
    if (contains(unreadable_back, kind)) {
      message = "the spam model written by the final step cannot be read back from the target";
    } else if (s == nullptr && t != nullptr) {
      message = "the source has no spam model but the target still holds one";
    } else if (s != nullptr && t == nullptr) {
      message = "the spam model written by the final step is missing";
    } else if (s != nullptr && t != nullptr && !(*s == *t)) {
      message = "the spam model read back from the target differs from the source";
    }
    if (message != nullptr)
      mismatches.push_back(row(kind, model::Severity::Verify, model::ReportCategory::Mismatch, message));
  }

  const uint64_t count = mismatches.size();
  for (auto* rows : {&write_items, &notes, &mismatches}) {
    if (auto r = ctx.record_reports(std::move(*rows), std::nullopt, st); !r) return std::unexpected(std::move(r.error()));
  }
  return count;
}

}  // namespace migrate::orchestrator::spam
