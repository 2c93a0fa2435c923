// The findings of a settings conversion. An issue names the object (its
// identifier pair), the property path inside its value (empty for the object
// as a whole) and its kind with the kind's data; its one-line text is
//
//   "{severity}: {object}[ {path}]{kind text}"
//
// e.g. "warning: x:Domain/b aliases/0: dropped (invalid value), was 5". Values
// inside texts are compact JSON (no blanks, members in byte order of keys).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "mapping/object_id.h"
#include "platform/json/json.h"

namespace mapping {

enum class Severity : uint8_t { info, warning, error };
std::string_view severity_name(Severity s);

// Why an object or a value was dropped.
struct DropReason {
  enum class Kind : uint8_t {
    no_equivalent,
    enterprise_only,
    not_in_target_schema,
    invalid_value,
    owner_not_listed,      // other: the owner
    dropped_as_answered,
    unique_key_missing,
    duplicate_key,         // other: the object kept; key
    merged,                // other: the object merged into; key; was
  };
  DropReason(Kind kind, std::optional<ObjectRef> other = std::nullopt, std::string key = {},  // NOLINT
             std::string was = {})
      : kind(kind), other(std::move(other)), key(std::move(key)), was(std::move(was)) {}

  Kind kind;
  std::optional<ObjectRef> other;
  std::string key;
  std::string was;
  bool operator==(const DropReason&) const = default;
};

std::string drop_reason_text(const DropReason& reason);

namespace issue {
struct Dropped {
  DropReason reason;
  std::optional<platform::json::Json> old_value;
  bool operator==(const Dropped&) const = default;
};
struct Clamped {
  platform::json::Json old_value;
  platform::json::Json new_value;
  bool operator==(const Clamped&) const = default;
};
struct DefaultPinned {
  platform::json::Json old_default;
  bool operator==(const DefaultPinned&) const = default;
};
struct DefaultReplaced {
  platform::json::Json old_default;
  bool operator==(const DefaultReplaced&) const = default;
};
// A finding of a transform, a question or a rule set, by its name.
struct Note {
  std::string name;
  std::string message;
  bool operator==(const Note&) const = default;
};
struct UnknownKept {
  bool operator==(const UnknownKept&) const = default;
};
struct ReferenceRemoved {
  ObjectRef target;
  bool operator==(const ReferenceRemoved&) const = default;
};
struct ReferenceOtherTenant {
  ObjectRef target;
  bool operator==(const ReferenceOtherTenant&) const = default;
};
struct ReferenceRedirected {
  ObjectRef target;
  ObjectRef copy;
  bool operator==(const ReferenceRedirected&) const = default;
};
struct UnclearableReference {
  ObjectRef target;
  bool operator==(const UnclearableReference&) const = default;
};
struct TenantMismatch {
  ObjectRef target;
  std::optional<ObjectRef> target_tenant;
  ObjectRef own_tenant;
  bool operator==(const TenantMismatch&) const = default;
};
// Moved to another singleton's property, "{kind}.{property}".
struct Moved {
  std::string destination;
  bool operator==(const Moved&) const = default;
};
struct Cycle {
  bool operator==(const Cycle&) const = default;
};
struct Deferred {
  bool operator==(const Deferred&) const = default;
};
}  // namespace issue

using IssueKind = std::variant<issue::Dropped, issue::Clamped, issue::DefaultPinned, issue::DefaultReplaced,
                               issue::Note, issue::UnknownKept, issue::ReferenceRemoved, issue::ReferenceOtherTenant,
                               issue::ReferenceRedirected, issue::UnclearableReference, issue::TenantMismatch,
                               issue::Moved, issue::Cycle, issue::Deferred>;

struct Issue {
  ObjectRef object;
  IssueKind kind;
  std::string path;

  Severity severity() const;
  // The name of a note, none for the other kinds.
  std::optional<std::string_view> note_name() const;
  bool operator==(const Issue&) const = default;
};

// The one-line text of an issue.
std::string issue_text(const Issue& issue);

// A value as issue texts show it: compact JSON, members in key order.
std::string compact_json(const platform::json::Json& value);

// Appends an issue for `object` at `path`.
void push_issue(std::vector<Issue>& issues, const ObjectRef& object, std::string_view path, IssueKind kind);

}  // namespace mapping
