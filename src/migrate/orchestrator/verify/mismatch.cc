#include "migrate/orchestrator/verify/mismatch.h"

#include <fmt/format.h>

namespace migrate::orchestrator::verify {

std::string_view log_kind_name(model::LogKind kind) {
  using K = model::LogKind;
  switch (kind) {
    case K::Email: return "Email";
    case K::Thread: return "Thread";
    case K::Calendar: return "Calendar";
    case K::AddressBook: return "AddressBook";
    case K::FileNode: return "FileNode";
    case K::Identity: return "Identity";
    case K::EmailSubmission: return "EmailSubmission";
    case K::SieveScript: return "SieveScript";
    case K::CalendarEventNotification: return "CalendarEventNotification";
    case K::ShareNotification: return "ShareNotification";
    case K::VanishedEmail: return "VanishedEmail";
    case K::VanishedCalendar: return "VanishedCalendar";
    case K::VanishedAddressBook: return "VanishedAddressBook";
    case K::VanishedFileNode: return "VanishedFileNode";
  }
  return "Email";
}

namespace {

model::ReportItem mismatch_item(std::string message, model::ReportObject object) {
  model::ReportItem item;
  item.message = std::move(message);
  item.object = std::move(object);
  item.category = model::ReportCategory::Mismatch;
  item.severity = model::Severity::Verify;
  return item;
}

}  // namespace

void MismatchSink::push(model::ReportItem item) {
  ++mismatches;
  ++unexplained;
  items.push_back(std::move(item));
}

bool MismatchRecorder::count(bool explained) {
  ++sink_.mismatches;
  if (!explained) ++sink_.unexplained;
  if (listed_ >= LISTING_LIMIT) {
    ++not_listed_;
    return false;
  }
  ++listed_;
  return true;
}

void MismatchRecorder::list(std::string message, model::ReportObject object) {
  sink_.items.push_back(mismatch_item(std::move(message), std::move(object)));
}

void MismatchRecorder::extra_in_target(uint32_t object_id) {
  if (count(false)) {
    list("present in the target but not in the source",
         model::ReportObject::document(static_cast<model::Collection>(scope_), object_id));
  }
}

void MismatchRecorder::missing_in_target(uint32_t object_id, bool explained) {
  if (count(explained)) {
    list("present in the source but missing in the target",
         model::ReportObject::document(static_cast<model::Collection>(scope_), object_id));
  }
}

void MismatchRecorder::global_mismatch(std::string name, std::optional<uint64_t> id, std::string message,
                                       bool explained) {
  if (count(explained)) list(std::move(message), model::ReportObject::named(std::move(name), id));
}

void MismatchRecorder::changelog_mismatch(model::LogKind kind, std::string_view detail, bool explained) {
  if (count(explained)) list(fmt::format("changelog {}: {}", log_kind_name(kind), detail), model::ReportObject::none());
}

void MismatchRecorder::differs(uint32_t object_id, const std::vector<std::string_view>& fields,
                               std::string_view detail, bool explained) {
  if (!count(explained)) return;
  std::string message = "differs in the target: ";
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) message += ", ";
    message += fields[i];
  }
  message += detail;
  list(std::move(message), model::ReportObject::document(static_cast<model::Collection>(scope_), object_id));
}

void MismatchRecorder::unnamed_mismatch(std::string message, bool explained) {
  if (count(explained)) list(std::move(message), model::ReportObject::none());
}

void MismatchRecorder::summarise_as(std::string message) {
  if (not_listed_ == 0) return;
  sink_.items.push_back(mismatch_item(std::move(message), model::ReportObject::none()));
}

void MismatchRecorder::summarise() {
  if (not_listed_ == 0) return;
  sink_.items.push_back(mismatch_item(fmt::format("{} more {} mismatches are not listed", not_listed_,
                                                  model::global_group_name(static_cast<model::GlobalGroup>(scope_))),
                                      model::ReportObject::none()));
}

}  // namespace migrate::orchestrator::verify
