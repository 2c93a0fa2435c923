#include "migrate/settings_conversion/convert_settings.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>

#include <fmt/format.h>

#include "mapping/convert.h"
#include "mapping/prompts/summary.h"
#include "migrate/settings_conversion/registry_object_rules.h"
#include "migrate/settings_conversion/settings_names.h"
#include "migrate/settings_conversion/write_order.h"
#include "v1/registry/object_type.h"

namespace migrate::settings_conversion {

namespace {

using orchestrator::SettingsConversionError;

// Kinds version 1 never keeps as registry records.
constexpr uint16_t kNotStoredFlag = 0x10;

mapping::ObjectId engine_id_of(const std::optional<uint64_t>& id) {
  return id ? mapping::ObjectId::numeric(*id) : mapping::ObjectId::singleton();
}

model::ReportObject report_object_of(const model::RegistryRef& key) {
  return model::ReportObject::named(key.kind, key.id);
}

model::Severity severity_of(mapping::Severity s) {
  switch (s) {
    case mapping::Severity::info: return model::Severity::Info;
    case mapping::Severity::warning: return model::Severity::Warning;
    case mapping::Severity::error: return model::Severity::Error;
  }
  return model::Severity::Error;
}

// The report category of an issue by its kind.
struct IssueCategoryPick {
  model::ReportCategory operator()(const mapping::issue::Dropped&) const { return model::ReportCategory::Dropped; }
  model::ReportCategory operator()(const mapping::issue::Clamped&) const { return model::ReportCategory::Clamped; }
  model::ReportCategory operator()(const mapping::issue::ReferenceRemoved&) const {
    return model::ReportCategory::Dropped;
  }
  model::ReportCategory operator()(const mapping::issue::ReferenceOtherTenant&) const {
    return model::ReportCategory::Dropped;
  }
  model::ReportCategory operator()(const mapping::issue::UnclearableReference&) const {
    return model::ReportCategory::Failed;
  }
  model::ReportCategory operator()(const mapping::issue::TenantMismatch&) const {
    return model::ReportCategory::Failed;
  }
  model::ReportCategory operator()(const mapping::issue::Cycle&) const { return model::ReportCategory::Failed; }
  model::ReportCategory operator()(const auto&) const { return model::ReportCategory::Changed; }
};

bool is_task_kind(std::string_view kind) {
  return model::Category::of_registry_object(kind) == model::Category::Tasks;
}

struct ConversionKeyLess {
  bool operator()(const model::RegistryRef& a, const model::RegistryRef& b) const {
    return std::tie(a.kind, a.id) < std::tie(b.kind, b.id);
  }
};

struct ExpiredObject {
  model::RegistryRef key;  // kind name without "x:"
  std::string date;
  std::vector<model::RegistryRef> referrers;  // set for certificates that stay
};

}  // namespace

std::expected<SettingsConversion, SettingsConversionError> convert_settings(
    const SettingsContext& context, const std::vector<model::RegistryObject>& objects, model::CategorySet categories,
    int64_t now_seconds) {
  const auto& engine = *context.engine;
  auto selected = [&](const std::string& kind) {
    return (categories & model::Category::of_registry_object(kind).bit()) != 0;
  };

  // 1. Accounts, selected or not.
  std::set<uint64_t> accounts;
  for (const auto& object : objects)
    if (bare_kind_name(object.kind) == "Account" && object.id) accounts.insert(*object.id);

  // 2. Expired certificates and what refers to them.
  std::map<model::RegistryRef, std::vector<model::RegistryRef>, ConversionKeyLess> certificate_referrers;
  for (const auto& object : objects) {
    if (!selected(object.kind) || bare_kind_name(object.kind) != "Certificate") continue;
    if (expired_at(object.kind, object.body, now_seconds))
      certificate_referrers[{std::string(bare_kind_name(object.kind)), object.id}];
  }
  if (!certificate_referrers.empty()) {
    for (const auto& object : objects) {
      if (!selected(object.kind)) continue;
      const model::RegistryRef self{std::string(bare_kind_name(object.kind)), object.id};
      for (const auto& ref : object_references(context, false, object)) {
        const model::RegistryRef named{std::string(bare_kind_name(ref.kind)), ref.id};
        const auto it = certificate_referrers.find(named);
        if (it != certificate_referrers.end() && !(named == self)) it->second.push_back({object.kind, object.id});
      }
    }
  }

  // 3. Engine input.
  std::vector<ExpiredObject> expired;
  std::vector<ExpiredObject> kept_certificates;
  std::map<mapping::ObjectRef, model::RegistryRef> source_keys;
  std::vector<mapping::SourceObject> inputs;
  for (const auto& object : objects) {
    if (!selected(object.kind)) continue;
    if (auto date = expired_at(object.kind, object.body, now_seconds)) {
      const model::RegistryRef key{std::string(bare_kind_name(object.kind)), object.id};
      const auto it = certificate_referrers.find(key);
      if (it != certificate_referrers.end() && !it->second.empty()) {
        kept_certificates.push_back({key, std::move(*date), std::move(it->second)});
        certificate_referrers.erase(it);
      } else {
        expired.push_back({key, std::move(*date), {}});
        continue;
      }
    }
    auto engine_key = mapping::schema_name(object.kind, engine_id_of(object.id));
    source_keys[engine_key] = {object.kind, object.id};
    inputs.push_back({engine_key.id, engine_key.kind, object.body});
  }

  // 4. Conversion.
  mapping::ConvertContext convert = mapping::target_edition(engine, context.reverse, context.answers, context.options);
  convert.owner_accounts = std::move(accounts);
  mapping::Outcome outcome = mapping::convert_objects(convert, std::move(inputs));

  // 5. Open questions and standing errors.
  auto unresolved = mapping::prompts::unresolved_items(engine, context.answers, outcome);
  if (!unresolved.empty()) return std::unexpected(SettingsConversionError::incomplete(std::move(unresolved)));

  // 6. Tasks that cannot be copied.
  std::set<mapping::ObjectRef> uncopied_tasks;
  for (const auto& issue : outcome.issues)
    if (std::holds_alternative<mapping::issue::UnclearableReference>(issue.kind) && is_task_kind(issue.object.kind))
      uncopied_tasks.insert(issue.object);

  auto source_key_of = [&](const mapping::ObjectRef& engine_key) -> std::optional<model::RegistryRef> {
    const auto it = source_keys.find(engine_key);
    if (it != source_keys.end()) return it->second;
    return registry_key(engine_key);
  };

  SettingsConversion result;
  std::vector<std::pair<std::string, model::RegistryRef>> not_stored;  // target kind, source key
  std::set<mapping::ObjectRef> skipped_targets;
  std::map<mapping::ObjectRef, std::size_t> written_by_target;

  // 7. Converted objects.
  for (auto& converted : outcome.objects) {
    const mapping::ObjectRef source_ref = mapping::schema_name(converted.source_kind, converted.source_id);
    const mapping::ObjectRef target_ref = mapping::schema_name(converted.target_kind, converted.target_id);
    if (uncopied_tasks.contains(source_ref) || uncopied_tasks.contains(target_ref)) {
      if (auto key = source_key_of(source_ref)) result.dropped.push_back(*key);
      skipped_targets.insert(target_ref);
      continue;
    }
    auto target_key = registry_key(target_ref);
    if (!target_key) return std::unexpected(SettingsConversionError::failed(
                         fmt::format("{} has no registry id", mapping::display(target_ref))));
    auto source_key = source_key_of(source_ref);
    if (!source_key) return std::unexpected(SettingsConversionError::failed(
                         fmt::format("{} has no registry id in the source", mapping::display(source_ref))));
    if (context.reverse) {
      target_key->kind = std::string(bare_kind_name(target_key->kind));
    } else {
      const auto type = v1::registry::ObjectType::parse_prefixed(target_key->kind);
      if (type && type->has_flag(kNotStoredFlag) && type->as_str() != "DataStore") {
        result.dropped.push_back(*source_key);
        not_stored.emplace_back(target_ref.kind, *source_key);
        skipped_targets.insert(target_ref);
        continue;
      }
    }
    written_by_target[target_ref] = result.objects.size();
    result.objects.push_back({std::move(*source_key), std::move(*target_key), std::move(converted.value)});
  }

  // 8. Deferred updates: the complete value of each object first written
  // without some references.
  for (const auto& update : outcome.deferred) {
    const mapping::ObjectRef target_ref = mapping::schema_name(update.target_kind, update.target_id);
    if (skipped_targets.contains(target_ref)) continue;
    const auto written = written_by_target.find(target_ref);
    if (written == written_by_target.end())
      return std::unexpected(SettingsConversionError::failed(
          fmt::format("deferred update for {} has no object", mapping::display(target_ref))));
    platform::json::Json value = result.objects[written->second].value;
    if (value.is_object() && update.update.is_object())
      for (const auto& [name, field] : update.update.items()) value[name] = field;
    auto target_key = registry_key(target_ref);
    if (!target_key) return std::unexpected(SettingsConversionError::failed(
                         fmt::format("{} has no registry id", mapping::display(target_ref))));
    if (context.reverse) target_key->kind = std::string(bare_kind_name(target_key->kind));
    result.deferred.push_back({std::move(target_key->kind), target_key->id, std::move(value)});
  }

  // Objects the engine dropped.
  for (const auto& dropped : outcome.dropped) {
    if (auto key = source_key_of(mapping::schema_name(dropped.kind, dropped.id))) result.dropped.push_back(*key);
  }

  // 9. Issues.
  for (const auto& issue : outcome.issues) {
    model::ReportItem item;
    item.message = mapping::issue_text(issue);
    item.severity = severity_of(issue.severity());
    item.category = std::visit(IssueCategoryPick{}, issue.kind);
    if (auto key = source_key_of(issue.object)) item.object = report_object_of(*key);
    if (std::holds_alternative<mapping::issue::UnclearableReference>(issue.kind) && is_task_kind(issue.object.kind)) {
      item.message += "; the task was not copied";
      item.severity = model::Severity::Warning;
      item.category = model::ReportCategory::Dropped;
    }
    result.report.push_back(std::move(item));
  }

  // 10. Expired objects.
  for (const auto& e : expired) {
    model::ReportItem item;
    item.message = fmt::format("expired at {}; Tarnwick deletes expired {} objects when it starts", e.date, e.key.kind);
    item.severity = model::Severity::Info;
    item.category = model::ReportCategory::Dropped;
    item.object = report_object_of(e.key);
    result.report.push_back(std::move(item));
    result.dropped.push_back(e.key);
  }

  // 11. Expired certificates kept because something refers to them.
  for (const auto& e : kept_certificates) {
    std::string referrers;
    for (const auto& r : e.referrers) {
      if (!referrers.empty()) referrers += ", ";
      referrers += registry_key_text(r);
    }
    model::ReportItem item;
    item.message = fmt::format(
        "expired at {} but kept: Tarnwick deletes expired {} objects when it starts only when nothing refers to "
        "them, and {} refers to it",
        e.date, e.key.kind, referrers);
    item.severity = model::Severity::Info;
    item.category = model::ReportCategory::Changed;
    item.object = report_object_of(e.key);
    result.report.push_back(std::move(item));
  }

  // 13. Kinds version 1 never stores.
  for (const auto& [kind, key] : not_stored) {
    model::ReportItem item;
    item.message = fmt::format("{} objects are not stored by v1 and cannot be copied", kind);
    item.severity = model::Severity::Warning;
    item.category = model::ReportCategory::Dropped;
    item.object = report_object_of(key);
    result.report.push_back(std::move(item));
  }
  return result;
}

std::expected<SettingsConversion, SettingsConversionError> convert_settings(
    const SettingsContext& context, const std::vector<model::RegistryObject>& objects, model::CategorySet categories) {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const int64_t now = std::max<int64_t>(0, std::chrono::duration_cast<std::chrono::seconds>(since).count());
  return convert_settings(context, objects, categories, now);
}

SettingsContext SettingsContext::new_forward(std::shared_ptr<const mapping::LoadedEngine> engine,
                                             mapping::Answers answers, mapping::ConvertOptions options) {
  SettingsContext context;
  context.engine = std::move(engine);
  context.answers = std::move(answers);
  context.options = options;
  context.type_references = build_type_references(context.engine->target_schema());
  return context;
}

}  // namespace migrate::settings_conversion
