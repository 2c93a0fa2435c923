// Instruction records of the delivery actions (keep and discard live in
// instruction.h), of header and MIME editing, and the vacation test that
// decides whether an automatic reply is due. The numeric values of every
// enumeration here are written into compiled programs and must not change.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "v1/sieve/capability.h"
#include "v1/sieve/match_type.h"
#include "v1/sieve/modifier.h"
#include "v1/sieve/value.h"

namespace v1::sieve {

// The ":fcc" options of notify and vacation: where a copy of the outgoing
// message is filed.
struct Fcc {
  Value mailbox;
  bool create = false;
  std::vector<Value> flags;
  std::optional<Value> mailbox_id;
  std::optional<Value> special_use;
};

struct FileInto {
  Value folder;
  bool copy = false;
  bool create = false;
  std::vector<Value> flags;
  std::optional<Value> mailbox_id;
  std::optional<Value> special_use;
};

enum class DeliverByMode : std::uint8_t { Notify = 0, Return = 1, Default = 2 };
enum class DeliverByKind : std::uint8_t { Relative = 0, Absolute = 1, None = 2 };

struct DeliverBy {
  DeliverByKind kind = DeliverByKind::None;
  std::uint64_t seconds = 0;  // Relative
  Value date_time;            // Absolute
  DeliverByMode mode = DeliverByMode::Default;
  bool trace = false;
};

enum class DsnNotifyKind : std::uint8_t { Never = 0, Items = 1, Default = 2 };
enum class DsnNotifyItem : std::uint8_t { Success = 0, Failure = 1, Delay = 2 };
struct DsnNotify {
  DsnNotifyKind kind = DsnNotifyKind::Default;
  std::vector<DsnNotifyItem> items;  // Items: in script order, repeats kept
};

enum class DsnReturn : std::uint8_t { Full = 0, Hdrs = 1, Default = 2 };

struct Redirect {
  Value address;
  bool copy = false;
  bool list = false;
  DeliverBy deliver_by;
  DsnNotify notify;
  DsnReturn ret = DsnReturn::Default;
};

enum class VacationPeriodKind : std::uint8_t { Days = 0, Seconds = 1, Default = 2 };
struct VacationPeriod {
  VacationPeriodKind kind = VacationPeriodKind::Default;
  std::uint64_t count = 0;  // 0 for Default
};

// The test a vacation command places before its reply.
struct TestVacation {
  VacationPeriod period;
  Value reason;
  std::optional<Value> handle;
  std::vector<Value> addresses;
};

struct Vacation {
  Value reason;
  std::optional<Value> subject;
  std::optional<Value> from;
  bool mime = false;
  std::optional<Fcc> fcc;
};

struct Notify {
  std::optional<Value> from;
  std::optional<Value> importance;
  std::optional<Value> message;
  Value method;
  std::vector<Value> options;
  std::optional<Fcc> fcc;
};

enum class FlagAction : std::uint8_t { Set = 0, Add = 1, Remove = 2 };
struct EditFlags {
  std::optional<Variable> variable;
  std::vector<Value> flags;
  FlagAction action = FlagAction::Set;
};

// The `error` command.
struct Error {
  Value message;
};

struct AddHeader {
  Value field_name;  // a header name, a number or a template
  Value value;
  bool last = false;
};

struct DeleteHeader {
  std::optional<std::int32_t> index;  // negative with ":last"
  Comparator comparator;
  MatchType match_type;
  Value field_name;
  std::vector<Value> value_patterns;
  bool mime_anychild = false;
};

struct Replace {
  Value replacement;
  std::optional<Value> subject;
  std::optional<Value> from;
  bool mime = false;
};

struct Enclose {
  Value body;
  std::optional<Value> subject;
  std::vector<Value> headers;
};

struct ExtractText {
  std::optional<std::uint32_t> first;
  Variable variable;
  std::vector<Modifier> modifiers;  // in order of application
};

// The `convert` command; the convert test carries the same record with
// `is_not` set when negated.
struct Convert {
  Value from_media_type;
  Value to_media_type;
  std::vector<Value> transcoding_params;
  bool is_not = false;
};

}  // namespace v1::sieve
