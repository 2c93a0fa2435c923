#include "mapping/unique_keys.h"

#include <algorithm>
#include <array>
#include <map>
#include <utility>

#include <fmt/format.h>

namespace mapping {
namespace {

using platform::json::Json;

struct KeyEntry {
  std::string_view kind;
  std::array<std::string_view, 4> paths;
  std::size_t count;
};

constexpr KeyEntry kKeys[] = {
    {"x:Account", {"name", "domainId"}, 2},
    {"x:MailingList", {"name", "domainId"}, 2},
    {"x:Domain", {"name"}, 1},
    {"x:MtaRoute", {"name"}, 1},
    {"x:MtaTlsStrategy", {"name"}, 1},
    {"x:MtaVirtualQueue", {"name"}, 1},
    {"x:MtaConnectionStrategy", {"name"}, 1},
    {"x:MtaDeliverySchedule", {"name"}, 1},
    {"x:ClusterRole", {"name"}, 1},
    {"x:NetworkListener", {"name"}, 1},
    {"x:SpamRule", {"name"}, 1},
    {"x:SpamDnsblServer", {"name"}, 1},
    {"x:SieveSystemScript", {"name"}, 1},
    {"x:SieveUserScript", {"name"}, 1},
    {"x:HttpLookup", {"namespace"}, 1},
    {"x:StoreLookup", {"namespace"}, 1},
    {"x:MemoryLookupKey", {"namespace", "key"}, 2},
    {"x:MemoryLookupKeyValue", {"namespace", "key"}, 2},
    {"x:SpamTag", {"tag"}, 1},
    {"x:SpamFileExtension", {"extension"}, 1},
    {"x:BlockedIp", {"address"}, 1},
    {"x:AllowedIp", {"address"}, 1},
    {"x:OAuthClient", {"clientId"}, 1},
    {"x:EventTracingLevel", {"event"}, 1},
    {"x:DmarcExternalReport", {"report/orgName", "report/policyDomain", "report/reportId", "report/dateRangeEnd"}, 4},
};

const Json* follow(const Json& value, std::string_view path) {
  const Json* at = &value;
  while (true) {
    if (!at->is_object()) return nullptr;
    const auto slash = path.find('/');
    at = platform::json::find(*at, path.substr(0, slash));
    if (!at) return nullptr;
    if (slash == std::string_view::npos) return at;
    path.remove_prefix(slash + 1);
  }
}

std::string level_of(const Json& value) {
  const auto* level = platform::json::find(value, "level");
  return level && level->is_string() ? level->get<std::string>() : "info";
}

enum class KeyOutcome { keep, absent, duplicate, merged };

struct KeyVerdict {
  KeyOutcome verdict = KeyOutcome::keep;
  std::size_t holder = 0;
  std::string label;
};

}  // namespace

std::span<const std::string_view> unique_key_properties(std::string_view kind) {
  for (const auto& entry : kKeys) {
    if (entry.kind == kind) return {entry.paths.data(), entry.count};
  }
  return {};
}

std::optional<std::string> unique_key_label(std::string_view kind, const Json& value) {
  const auto paths = unique_key_properties(kind);
  if (paths.empty()) return std::nullopt;
  std::string label;
  for (const auto path : paths) {
    const Json* at = follow(value, path);
    if (!at) return std::nullopt;
    if (!label.empty()) label += ", ";
    label += fmt::format("{} {}", path, compact_json(*at));
  }
  return label;
}

std::string event_level_label(const std::vector<SourceObject>& levels, const ObjectId& id, std::string_view kind) {
  const auto it = std::find_if(levels.begin(), levels.end(),
                               [&](const SourceObject& o) { return o.id == id && o.kind == kind; });
  std::string event = "null";
  std::string level = "info";
  if (it != levels.end()) {
    if (const auto* e = platform::json::find(it->value, "event")) event = compact_json(*e);
    level = level_of(it->value);
  }
  return fmt::format("event {} at level {}", event, level);
}

int level_rank(std::string_view level) {
  constexpr std::string_view kLevels[] = {"disable", "error", "warn", "info", "debug", "trace"};
  for (int i = 0; i < 6; ++i) {
    if (kLevels[i] == level) return i;
  }
  return 0;
}

bool compare_by_source_key(const ConvertedObject& a, const ConvertedObject& b) {
  if (a.source_kind != b.source_kind) return a.source_kind < b.source_kind;
  return a.source_id < b.source_id;
}

void apply_unique_keys(Outcome& outcome, const std::vector<SourceObject>& levels) {
  auto& objects = outcome.objects;
  std::vector<ObjectRef> lost;
  for (const auto& issue : outcome.issues) {
    if (!std::holds_alternative<issue::Dropped>(issue.kind)) continue;
    const auto paths = unique_key_properties(issue.object.kind);
    if (std::find(paths.begin(), paths.end(), issue.path) != paths.end()) lost.push_back(issue.object);
  }
  std::vector<std::size_t> keyed;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    if (!unique_key_properties(objects[i].target_kind).empty()) keyed.push_back(i);
  }
  std::sort(keyed.begin(), keyed.end(),
            [&](std::size_t a, std::size_t b) { return compare_by_source_key(objects[a], objects[b]); });
  std::vector<KeyVerdict> verdicts(objects.size());
  std::map<std::pair<std::string, std::string>, std::size_t> seen;
  for (const auto i : keyed) {
    const auto& o = objects[i];
    const ObjectRef source{o.source_id, o.source_kind};
    const bool key_lost = std::find(lost.begin(), lost.end(), source) != lost.end();
    auto label = unique_key_label(o.target_kind, o.value);
    if (key_lost || !label) {
      if (o.target_kind != "x:DmarcExternalReport") verdicts[i].verdict = KeyOutcome::absent;
      continue;
    }
    const auto [it, fresh] = seen.emplace(std::pair{o.target_kind, *label}, i);
    if (fresh) continue;
    verdicts[i] = {o.target_kind == "x:EventTracingLevel" ? KeyOutcome::merged : KeyOutcome::duplicate, it->second,
                   std::move(*label)};
  }

  // Tracing levels merged into their holder, in list order.
  std::map<std::size_t, std::pair<std::string, std::vector<ObjectRef>>> merges;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    if (verdicts[i].verdict != KeyOutcome::merged) continue;
    const auto holder = verdicts[i].holder;
    auto [it, fresh] = merges.try_emplace(holder, level_of(objects[holder].value), std::vector<ObjectRef>{});
    const std::string level = level_of(objects[i].value);
    if (level_rank(level) > level_rank(it->second.first)) it->second.first = level;
    it->second.second.push_back(ObjectRef{objects[i].source_id, objects[i].source_kind});
  }
  for (auto& [holder, merge] : merges) {
    auto& o = objects[holder];
    std::vector<std::string> shown;
    for (const auto& m : merge.second) shown.push_back(display(m));
    push_issue(outcome.issues, ObjectRef{o.source_id, o.source_kind}, "level",
               issue::Note{"key_merge",
                           fmt::format("kept for {} with the same unique key, level {} (most verbose); it was {}",
                                       fmt::join(shown, ", "), merge.first,
                                       event_level_label(levels, o.source_id, o.source_kind))});
    if (o.value.is_object()) o.value["level"] = merge.first;
  }

  std::vector<ObjectRef> refs;
  for (const auto& o : objects) refs.push_back(ObjectRef{o.source_id, o.source_kind});
  std::vector<ConvertedObject> kept;
  kept.reserve(objects.size());
  for (std::size_t i = 0; i < objects.size(); ++i) {
    auto& o = objects[i];
    const auto& v = verdicts[i];
    if (v.verdict == KeyOutcome::keep) {
      kept.push_back(std::move(o));
      continue;
    }
    const ObjectRef& source = refs[i];
    const ObjectRef& holder = refs[v.holder];
    std::optional<DropReason> reason;
    switch (v.verdict) {
      case KeyOutcome::absent: reason.emplace(DropReason::Kind::unique_key_missing); break;
      case KeyOutcome::duplicate: reason.emplace(DropReason::Kind::duplicate_key, holder, v.label); break;
      case KeyOutcome::merged:
        reason.emplace(DropReason::Kind::merged, holder, v.label, event_level_label(levels, o.source_id, o.source_kind));
        break;
      case KeyOutcome::keep: break;
    }
    push_issue(outcome.issues, source, "", issue::Dropped{std::move(*reason), std::nullopt});
    outcome.dropped.push_back(DroppedObject{o.source_id, o.source_kind});
  }
  objects = std::move(kept);
}

}  // namespace mapping
