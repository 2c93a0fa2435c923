#include "mapping/issue.h"

#include <fmt/format.h>

namespace mapping {
namespace {

struct KindText {
  std::string operator()(const issue::Dropped& d) const {
    std::string text = fmt::format(": dropped ({})", drop_reason_text(d.reason));
    if (d.old_value) text += fmt::format(", was {}", compact_json(*d.old_value));
    return text;
  }
  std::string operator()(const issue::Clamped& c) const {
    return fmt::format(": clamped {} to {}", compact_json(c.old_value), compact_json(c.new_value));
  }
  std::string operator()(const issue::DefaultPinned& d) const {
    return fmt::format(": v0.16 default {} kept (changed default pinned)", compact_json(d.old_default));
  }
  std::string operator()(const issue::DefaultReplaced& d) const {
    return fmt::format(": v0.16 default {} replaced by the new default", compact_json(d.old_default));
  }
  std::string operator()(const issue::Note& n) const { return fmt::format(": {}: {}", n.name, n.message); }
  std::string operator()(const issue::UnknownKept&) const { return ": unknown in the source schema, kept as is"; }
  std::string operator()(const issue::ReferenceRemoved& r) const {
    return fmt::format(": reference to {} removed (target not migrated)", display(r.target));
  }
  std::string operator()(const issue::ReferenceOtherTenant& r) const {
    return fmt::format(": reference to {} removed (it is not in the same tenant, which v1 requires)", display(r.target));
  }
  std::string operator()(const issue::ReferenceRedirected& r) const {
    return fmt::format(": reference to {} now points at its copy {} in the same tenant", display(r.target),
                       display(r.copy));
  }
  std::string operator()(const issue::UnclearableReference& r) const {
    return fmt::format(": references {}, which is not migrated, and cannot be cleared", display(r.target));
  }
  std::string operator()(const issue::TenantMismatch& t) const {
    const std::string where = t.target_tenant ? fmt::format("in {}", display(*t.target_tenant)) : "not in any tenant";
    return fmt::format(
        ": references {}, which is {}, while this object is in {}; v1 requires both in the same tenant, so give "
        "them the same tenant in v0.16 (or remove it from both) and run prepare again",
        display(t.target), where, display(t.own_tenant));
  }
  std::string operator()(const issue::Moved& m) const { return fmt::format(": moved to {}", m.destination); }
  std::string operator()(const issue::Cycle&) const { return ": part of a reference cycle that cannot be split"; }
  std::string operator()(const issue::Deferred&) const {
    return ": written without this reference first, then updated (Outcome::deferred)";
  }
};

}  // namespace

std::string_view severity_name(Severity s) {
  switch (s) {
    case Severity::info: return "info";
    case Severity::warning: return "warning";
    case Severity::error: return "error";
  }
  return "error";
}

std::string drop_reason_text(const DropReason& reason) {
  const auto other = [&] { return reason.other ? display(*reason.other) : std::string(); };
  switch (reason.kind) {
    case DropReason::Kind::no_equivalent: return "no equivalent in the target version";
    case DropReason::Kind::enterprise_only: return "enterprise only, target is open source";
    case DropReason::Kind::not_in_target_schema: return "not part of the target schema";
    case DropReason::Kind::invalid_value: return "invalid value";
    case DropReason::Kind::owner_not_listed: return fmt::format("its owner {} is not listed by the source", other());
    case DropReason::Kind::dropped_as_answered: return "dropped as answered";
    case DropReason::Kind::unique_key_missing:
      return "its unique key is absent or has no equivalent in the target version";
    case DropReason::Kind::duplicate_key:
      return fmt::format("{} has the same unique key {} in the target version and is kept", other(), reason.key);
    case DropReason::Kind::merged:
      return fmt::format("merged into {}, which has the same unique key {} in the target version; it was {}", other(),
                         reason.key, reason.was);
  }
  return {};
}

Severity Issue::severity() const {
  switch (kind.index()) {
    case 2:  // default pinned
    case 3:  // default replaced
    case 8:  // reference redirected
    case 11:  // moved
    case 13:  // deferred
      return Severity::info;
    case 4: {
      const auto& name = std::get<issue::Note>(kind).name;
      return name == "dezev_custom_bundle" || name == "counter_read" ? Severity::warning : Severity::info;
    }
    case 9:   // unclearable reference
    case 10:  // tenant mismatch
    case 12:  // cycle
      return Severity::error;
    default: return Severity::warning;
  }
}

std::optional<std::string_view> Issue::note_name() const {
  if (const auto* note = std::get_if<issue::Note>(&kind)) return note->name;
  return std::nullopt;
}

std::string compact_json(const platform::json::Json& value) {
  return value.dump(-1, ' ', false, platform::json::Json::error_handler_t::replace);
}

std::string issue_text(const Issue& issue) {
  std::string text = fmt::format("{}: {}", severity_name(issue.severity()), display(issue.object));
  if (!issue.path.empty()) {
    text += ' ';
    text += issue.path;
  }
  text += std::visit(KindText{}, issue.kind);
  return text;
}

void push_issue(std::vector<Issue>& issues, const ObjectRef& object, std::string_view path, IssueKind kind) {
  issues.push_back(Issue{object, std::move(kind), std::string(path)});
}

}  // namespace mapping
