// Recording of verification differences: each becomes a report item of
// severity verify and category mismatch, counted in the sink; at most 100
// items are listed per compared scope (one collection of one account, or one
// kind of global data), the rest are only counted and, for a global scope,
// summed up in one line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/global.h"
#include "model/collection.h"
#include "model/log_kind.h"
#include "model/report_item.h"

namespace migrate::orchestrator::verify {

// The items and counts of one verification pass.
struct MismatchSink {
  std::vector<model::ReportItem> items;
  uint64_t mismatches = 0;
  uint64_t unexplained = 0;

  // Adds a ready item; no limit applies and it counts as unexplained.
  void push(model::ReportItem item);
};

// "Email", "Thread", ..., "VanishedFileNode".
std::string_view log_kind_name(model::LogKind kind);

// The recorder of one compared scope. REQUIRES: the sink outlives it.
class MismatchRecorder {
 public:
  static constexpr uint64_t LISTING_LIMIT = 100;

  // An account scope: one collection.
  MismatchRecorder(MismatchSink& sink, model::Collection collection)
      : sink_(sink), scope_(static_cast<uint8_t>(collection)) {}
  // A global data scope.
  MismatchRecorder(MismatchSink& sink, model::GlobalGroup kind) : sink_(sink), scope_(static_cast<uint8_t>(kind)) {}

  void extra_in_target(uint32_t object_id);
  void missing_in_target(uint32_t object_id, bool explained);
  void global_mismatch(std::string name, std::optional<uint64_t> id, std::string message, bool explained);
  void changelog_mismatch(model::LogKind kind, std::string_view detail, bool explained);
  // "differs in the target: {fields joined by ", "}{detail}" for a document
  // of the scope's collection.
  void differs(uint32_t object_id, const std::vector<std::string_view>& fields, std::string_view detail,
               bool explained);
  // A difference with the given message and no object.
  void unnamed_mismatch(std::string message, bool explained);
  // Adds `message` as an item that is not counted, when differences were
  // left out.
  void summarise_as(std::string message);
  // Adds "{n} more {kind} mismatches are not listed" when differences were
  // left out. REQUIRES: a global data scope.
  void summarise();

  uint64_t listed() const { return listed_; }
  uint64_t not_listed() const { return not_listed_; }

 private:
  // Counts one difference; true when it is to be listed.
  bool count(bool explained);
  void list(std::string message, model::ReportObject object);

  MismatchSink& sink_;
  uint64_t listed_ = 0;
  uint64_t not_listed_ = 0;
  uint8_t scope_;
};

}  // namespace migrate::orchestrator::verify
