#include "migrate/orchestrator/verify/settings.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>

#include "migrate/orchestrator/verify/blob_references.h"
#include "platform/json/json.h"

namespace migrate::orchestrator::verify {

namespace {

using platform::json::Json;
using Cat = model::Category;

constexpr uint64_t kFailedLookupLimit = 100;

std::string_view bare_kind(std::string_view name) {
  if (name.starts_with("x:")) name.remove_prefix(2);
  return name;
}

model::ReportItem settings_item(const ObjectKey& key, std::string message) {
  model::ReportItem item;
  item.message = std::move(message);
  item.object = model::ReportObject::named(key.name, key.id);
  item.category = model::ReportCategory::Mismatch;
  item.severity = model::Severity::Verify;
  return item;
}

struct SettingsResult {
  SettingsFindings findings;
  void add(const ObjectKey& key, std::string message, bool counted) {
    findings.items.push_back(settings_item(key, std::move(message)));
    if (counted) ++findings.unexplained;
  }
};

std::expected<Json, std::string> canonical_of(const SettingsRules& rules, const ObjectKey& key, const Json& value) {
  if (rules.canonicalize) return rules.canonicalize(key, value);
  return value;
}

std::optional<model::BlobHash> blob_of(const SettingsRules& rules, const model::RegistryObject& object) {
  if (rules.blob_reference) return rules.blob_reference(object);
  return std::nullopt;
}

struct BlobReference {
  ObjectKey object;
  model::BlobHash hash{};
};

std::expected<void, RunError> check_settings_blobs(VerifyShared& shared, std::vector<BlobReference> references,
                                                   SettingsResult& result, std::stop_token st) {
  std::stable_sort(references.begin(), references.end(),
                   [](const BlobReference& a, const BlobReference& b) { return a.object < b.object; });
  shared.registry_blobs.store(references.size());
  uint64_t failed = 0;
  const std::size_t chunk = shared.page_size();
  for (std::size_t start = 0; start < references.size(); start += chunk) {
    const std::size_t end = std::min(references.size(), start + chunk);
    std::vector<model::BlobHash> hashes;
    for (std::size_t i = start; i < end; ++i) hashes.push_back(references[i].hash);
    auto outcomes = check_blob_references(shared.settings.retry, *shared.target, hashes, kFailedLookupLimit - failed, st);
    if (!outcomes) return std::unexpected(RunError::store(std::move(outcomes.error())));
    for (std::size_t i = start; i < end; ++i) {
      const auto& outcome = (*outcomes)[i - start];
      const std::string hex = model::blob_hash_hex(references[i].hash);
      if (const auto* error = std::get_if<model::Error>(&outcome)) {
        ++failed;
        result.add(references[i].object,
                   fmt::format("blob {} referenced by the object could not be verified: {}", hex, error->message()), true);
      } else if (!std::get<bool>(outcome)) {
        result.add(references[i].object, fmt::format("blob {} referenced by the object is missing in the target", hex),
                   true);
      }
    }
    shared.registry_blobs_checked.fetch_add(end - start);
  }
  return {};
}

}  // namespace

bool is_file_backed_certificate(std::string_view name, const Json& value) {
  if (bare_kind(name) != "Certificate" || !value.is_object()) return false;
  for (const char* member : {"certificate", "privateKey"}) {
    const Json* part = platform::json::find(value, member);
    if (part == nullptr || !part->is_object()) continue;
    const Json* type = platform::json::find(*part, "@type");
    if (type != nullptr && type->is_string() && type->get<std::string>() == "File") return true;
  }
  return false;
}

std::expected<SettingsFindings, RunError> verify_settings(VerifyShared& shared, const SettingsRules& rules,
                                                          const SettingsInputs& inputs, std::stop_token st) {
  const model::CategorySet working =
      shared.settings.categories & static_cast<model::CategorySet>(~(Cat(Cat::Queue).bit() | Cat(Cat::Tasks).bit()));
  const uint32_t page = shared.page_size();

  auto source = retry::with_retry(shared.settings.retry, [&] { return shared.source->registry_objects(page); }, st);
  if (!source) return std::unexpected(RunError::store(std::move(source.error())));
  std::vector<KeyedValue> spam_tags;
  if (rules.default_spam_tags) spam_tags = rules.default_spam_tags(*source);
  if (!rules.convert) {
    return std::unexpected(RunError::store(model::Error::fatal("the settings conversion is not yet available")));
  }
  auto converted = rules.convert(*source, working);
  if (!converted) return std::unexpected(RunError::preflight(std::move(converted.error())));

  std::map<ObjectKey, Json> provisional;
  for (auto& entry : converted->converted) provisional.insert_or_assign(std::move(entry.key), std::move(entry.value));
  std::map<ObjectKey, Json> fallback;
  for (const auto& entry : converted->fallback_forms) {
    if (!inputs.fallback_keys.contains(entry.key)) continue;
    if (auto canonical = canonical_of(rules, entry.key, entry.value)) fallback.insert_or_assign(entry.key, std::move(*canonical));
  }
  std::map<ObjectKey, Json> source_map;
  std::vector<std::pair<ObjectKey, std::string>> invalid;
  for (auto& [key, value] : provisional) {
    auto canonical = canonical_of(rules, key, value);
    if (canonical) {
      source_map.emplace(key, std::move(*canonical));
    } else {
      invalid.emplace_back(key, std::move(canonical.error()));
    }
  }
  auto target_name = [&](std::string_view name) {
    return rules.target_object_name ? rules.target_object_name(name) : std::string(name);
  };
  std::set<std::string> known;
  for (const auto& [key, value] : source_map) known.insert(key.name);
  for (const auto& [key, reason] : invalid) known.insert(key.name);
  for (const auto& name : inputs.object_names) known.insert(target_name(name));

  auto listed = retry::with_retry(shared.settings.retry, [&] { return shared.target->registry_objects(page); }, st);
  if (!listed) return std::unexpected(RunError::store(std::move(listed.error())));
  std::vector<model::RegistryObject> target_list;
  for (auto& object : *listed) {
    if ((working & Cat::of_registry_object(object.kind).bit()) != 0) target_list.push_back(std::move(object));
  }
  // The index probe, one chunk of the page size at a time; a failed attempt
  // probes its whole chunk again.
  std::vector<ObjectKey> unindexed;
  for (std::size_t start = 0; start < target_list.size(); start += page) {
    const std::span<const model::RegistryObject> chunk(target_list.data() + start,
                                                       std::min<std::size_t>(page, target_list.size() - start));
    auto found =
        retry::with_retry(shared.settings.retry, [&] { return shared.target->unindexed_registry_objects(chunk); }, st);
    if (!found) return std::unexpected(RunError::store(std::move(found.error())));
    for (auto& ref : *found) unindexed.push_back(ObjectKey{std::move(ref.kind), ref.id});
  }
  std::map<ObjectKey, Json> target_map;
  std::vector<BlobReference> references;
  for (const auto& object : target_list) {
    ObjectKey key{object.kind, object.id};
    if (auto hash = blob_of(rules, object)) references.push_back({key, *hash});
    target_map.insert_or_assign(std::move(key), object.body);
  }

  SettingsResult result;
  for (const auto& key : unindexed) {
    result.add(key, "the target stores the object but v1 cannot list or find it: its index entries are missing", true);
  }
  for (const auto& [key, reason] : invalid) {
    target_map.erase(key);
    result.add(key, fmt::format("the converted source object is not a valid v1 object: {}", reason), true);
  }
  for (const auto& [key, value] : source_map) {
    const bool file_backed = is_file_backed_certificate(key.name, value);
    auto held = target_map.extract(key);
    if (held.empty()) {
      if (file_backed) {
        result.add(key,
                   "the converted source object is missing in the target; Tarnwick deletes expired file-backed "
                   "certificates when it starts",
                   false);
      } else {
        result.add(key, "the converted source object is missing in the target",
                   !inputs.explained_missing.contains(key));
      }
      continue;
    }
    if (platform::json::strict_equal(held.mapped(), value)) continue;
    if (auto alt = fallback.find(key); alt != fallback.end() && platform::json::strict_equal(held.mapped(), alt->second)) {
      continue;
    }
    if (file_backed) {
      result.add(key,
                 "the target object differs from the converted source object; Tarnwick refreshes file-backed "
                 "certificates when it starts",
                 false);
    } else {
      result.add(key, "the target object differs from the converted source object", true);
    }
  }
  for (const auto& dropped : converted->dropped) {
    const ObjectKey key{target_name(dropped.name), dropped.id};
    if (source_map.contains(key)) continue;
    if (target_map.erase(key) == 0) continue;
    const std::string_view kind = bare_kind(key.name);
    if (kind == "AllowedIp" || kind == "BlockedIp" || kind == "Certificate") continue;
    result.add(key, "the object was dropped by the conversion but exists in the target", true);
  }
  if (!target_map.empty()) {
    for (const auto& tag : spam_tags) {
      auto canonical = canonical_of(rules, tag.key, tag.value);
      if (!canonical) continue;
      auto it = target_map.find(tag.key);
      if (it != target_map.end() && platform::json::strict_equal(it->second, *canonical)) target_map.erase(it);
    }
  }
  for (const auto& [key, value] : target_map) {
    if (known.contains(key.name)) result.add(key, "the target holds an object that is not in the source", true);
  }
  if (auto checked = check_settings_blobs(shared, std::move(references), result, st); !checked) {
    return std::unexpected(std::move(checked.error()));
  }
  return std::move(result.findings);
}

}  // namespace migrate::orchestrator::verify
