// The state enumerations. Each is stored in the state database by its
// lowercase name and read back by an exact, byte-for-byte match; the numbers
// never reach the file.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "model/report_category.h"
#include "model/severity.h"

namespace state {

enum class RunMode : uint8_t { Incremental = 0, Final = 1, Rollback = 2, Verify = 3 };
enum class RunStatus : uint8_t { Running = 0, Ok = 1, Failed = 2, Interrupted = 3 };
enum class AccountPhase : uint8_t { Pending = 0, Containers = 1, Full = 2, Delta = 3, Done = 4, Wiped = 5, Error = 6 };
enum class CursorMode : uint8_t {
  Full = 0, Pending = 1, Checkpoint = 2, Log = 3, Share = 4, Finalized = 5, Started = 6,
};
enum class RegistryStatus : uint8_t { Ok = 0, Dropped = 1, Error = 2 };
// The report vocabulary belongs to the model; the state database stores it
// by the names below.
using model::ReportCategory;
using model::Severity;
// The keys of the meta table.
enum class MetaKey : uint8_t {
  ToolVersion = 0, Edition = 1, SourceDefHash = 2, TargetDefHash = 3, TargetSchemaVersion = 4,
  AnswersHash = 5, Categories = 6, CreatedAt = 7, FinalDone = 8, AcceptedErrors = 9,
  FinalGeneration = 10, SourceStore = 11, TargetClaim = 12, ClaimGeneration = 13,
  ClaimGenerationPending = 14,
};

// Name tables: `type_name` names the enumeration in decoding errors, `names`
// holds the stored names in member order.
template <class E>
struct EnumNames;

template <>
struct EnumNames<RunMode> {
  static constexpr std::string_view type_name = "RunMode";
  static constexpr std::array<std::string_view, 4> names = {"incremental", "final", "rollback", "verify"};
};
template <>
struct EnumNames<RunStatus> {
  static constexpr std::string_view type_name = "RunStatus";
  static constexpr std::array<std::string_view, 4> names = {"running", "ok", "failed", "interrupted"};
};
template <>
struct EnumNames<AccountPhase> {
  static constexpr std::string_view type_name = "AccountPhase";
  static constexpr std::array<std::string_view, 7> names = {"pending", "containers", "full", "delta",
                                                            "done",    "wiped",      "error"};
};
template <>
struct EnumNames<CursorMode> {
  static constexpr std::string_view type_name = "CursorMode";
  static constexpr std::array<std::string_view, 7> names = {"full",  "pending",   "checkpoint", "log",
                                                            "share", "finalized", "started"};
};
template <>
struct EnumNames<RegistryStatus> {
  static constexpr std::string_view type_name = "RegistryStatus";
  static constexpr std::array<std::string_view, 3> names = {"ok", "dropped", "error"};
};
template <>
struct EnumNames<Severity> {
  static constexpr std::string_view type_name = "Severity";
  static constexpr std::array<std::string_view, 4> names = {"info", "warning", "error", "verify"};
};
template <>
struct EnumNames<ReportCategory> {
  static constexpr std::string_view type_name = "ReportCategory";
  static constexpr std::array<std::string_view, 7> names = {"dropped", "truncated", "clamped", "skipped",
                                                            "changed", "failed",    "mismatch"};
};
template <>
struct EnumNames<MetaKey> {
  static constexpr std::string_view type_name = "MetaKey";
  static constexpr std::array<std::string_view, 15> names = {
      "tool_version", "edition",    "source_def_hash", "target_def_hash", "target_schema_version",
      "answers_hash", "categories", "created_at",      "final_done",      "accepted_errors",
      "final_generation", "source_store", "target_claim", "claim_generation", "claim_generation_pending"};
};

// The stored name of a member.
template <class E>
constexpr std::string_view stored_name(E e) {
  return EnumNames<E>::names[static_cast<std::size_t>(e)];
}

// The member whose stored name equals `text` byte for byte.
template <class E>
constexpr std::optional<E> from_stored_name(std::string_view text) {
  const auto& names = EnumNames<E>::names;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == text) return static_cast<E>(i);
  }
  return std::nullopt;
}

}  // namespace state
