#include "target_v1/registry_io.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <string>
#include <utility>

#include "adapter_v1/store_error.h"
#include "v1/common/storage/counter_ops.h"
#include "v1/crypto/public_key_set.h"
#include "v1/registry/object.h"
#include "v1/registry/schema/public_key.h"
#include "v1/store/registry/keys.h"
#include "v1/store/registry/write_result.h"

namespace target_v1::registry_io {
namespace {

using v1::registry::ObjectType;
using v1::store::registry::ObjectId;
using v1::store::registry::WriteResult;

constexpr uint16_t kRegistryDataStoreKind = 28;
// Kinds whose ids are drawn from the registry's id counter.
constexpr uint16_t kCounterIdFlag = 0x02;
// Kinds the registry's generic write path does not write with a given id:
// external reports (report-id bookkeeping) and the records written
// directly with their per-account entries.
constexpr uint16_t kArchivedItemKind = 12;
constexpr uint16_t kArfExternalReportKind = 13;
constexpr uint16_t kDmarcExternalReportKind = 32;
constexpr uint16_t kSpamTrainingSampleKind = 105;
constexpr uint16_t kTlsExternalReportKind = 112;

model::ReportItem registry_issue(const model::RegistryObject& object, std::string message, uint8_t disposition,
                                 model::ReportCategory category = model::ReportCategory::Failed,
                                 model::Severity severity = model::Severity::Error) {
  model::ReportItem item;
  item.message = std::move(message);
  item.object = model::ReportObject::named(object.kind, object.id);
  item.category = category;
  item.severity = severity;
  item.disposition = disposition;
  return item;
}

uint8_t refusal_disposition(WriteResult::Kind kind) {
  switch (kind) {
    case WriteResult::Kind::InvalidForeignKey:
    case WriteResult::Kind::NotSameScope:
    case WriteResult::Kind::ValidationError: return kInvalidObject;
    case WriteResult::Kind::PrimaryKeyConflict: return kRetryAfterDeletes;
    default: return kRefused;
  }
}

bool written_by_own_path(uint16_t kind) {
  return kind == kArchivedItemKind || kind == kArfExternalReportKind || kind == kDmarcExternalReportKind ||
         kind == kSpamTrainingSampleKind || kind == kTlsExternalReportKind;
}

// The warning for a public key the v1 server cannot encrypt with; such a
// key is still written.
std::optional<std::string> public_key_warning(const v1::registry::Object& object) {
  const auto* key = object.get<v1::registry::schema::PublicKey>();
  if (key == nullptr) return std::nullopt;
  const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  auto parsed = v1::crypto::PublicKeySet::parse_text(key->key, std::max<int64_t>(now, 0));
  if (parsed) return std::nullopt;
  return "v1 cannot encrypt with this public key (" + std::string(v1::crypto::message(parsed.error())) +
         "); accounts that use it for encryption at rest store new messages unencrypted until a supported key is set";
}

// An object as a deletion failure names it: "{kind}/{id}", or the kind
// alone without id.
std::string deleted_object_text(const model::RegistryRef& ref) {
  return ref.id ? ref.kind + "/" + std::to_string(*ref.id) : ref.kind;
}

}  // namespace

model::Result<std::vector<model::ReportItem>> write_objects(const v1::store::Registry& registry,
                                                            const std::vector<model::RegistryObject>& objects) {
  std::vector<model::ReportItem> issues;
  // (kind, highest explicit id) in the order the kinds were first seen.
  std::vector<std::pair<uint16_t, uint64_t>> highest_ids;

  for (const auto& request : objects) {
    const auto kind = ObjectType::parse_prefixed(request.kind);
    if (!kind) {
      issues.push_back(registry_issue(request, "unknown v1 registry object " + request.kind, kRefused));
      continue;
    }
    if (request.id && written_by_own_path(kind->id())) {
      issues.push_back(registry_issue(
          request, "writing v1 " + request.kind + " objects with their id is not yet available", kRefused));
      continue;
    }
    auto object = v1::registry::json::deserialize_object(*kind, request.body);
    if (!object) {
      issues.push_back(registry_issue(request, "invalid v1 object: " + object.error().text(), kInvalidObject));
      continue;
    }
    if (auto warning = public_key_warning(*object)) {
      issues.push_back(registry_issue(request, std::move(*warning), kRefused, model::ReportCategory::Skipped,
                                      model::Severity::Warning));
    }

    const uint64_t id = request.id.value_or(ObjectType::kSingletonId);
    auto stored = registry.get(*kind, id);
    if (!stored) return std::unexpected(adapter_v1::from_v1_store(std::move(stored.error())));
    v1::store::Result<WriteResult> written =
        *stored ? registry.write(v1::store::registry::UpdateOp{&*object, &**stored, id})
                : registry.write(v1::store::registry::InsertOp{request.id, &*object});
    if (!written) return std::unexpected(adapter_v1::from_v1_store(std::move(written.error())));
    if (!written->is_success()) {
      issues.push_back(
          registry_issue(request, "rejected by v1: " + written->to_string(), refusal_disposition(written->kind)));
      continue;
    }

    if (request.id && (kind->flags() & kCounterIdFlag) != 0 && kind->id() != kRegistryDataStoreKind) {
      auto seen = std::ranges::find(highest_ids, kind->id(), &std::pair<uint16_t, uint64_t>::first);
      if (seen == highest_ids.end()) {
        highest_ids.emplace_back(kind->id(), *request.id);
      } else {
        seen->second = std::max(seen->second, *request.id);
      }
    }
  }

  v1::store::WriteBatch batch;
  for (const auto& [kind, highest] : highest_ids) {
    auto raised = read_id_counter(registry.store(), batch, kind, highest);
    if (!raised) return std::unexpected(std::move(raised.error()));
  }
  if (auto committed = commit(registry.store(), batch); !committed) return std::unexpected(committed.error());
  return issues;
}

model::Result<int64_t> read_id_counter(const v1::store::Store& store, v1::store::WriteBatch& batch, uint16_t kind,
                                       uint64_t wanted) {
  const auto counter = v1::store::registry::id_counter_class(kind);
  auto read = store.get_counter(v1::store::ValueKey{0, 0, 0, counter});
  if (!read) return std::unexpected(adapter_v1::from_v1_store(std::move(read.error())));
  const auto target = static_cast<int64_t>(std::min<uint64_t>(wanted, std::numeric_limits<int64_t>::max()));
  if (target > *read) v1::common::storage::add(batch, counter, target - *read);
  return *read;
}

model::Result<void> raise_id_counters(const v1::store::Store& store, const std::vector<model::RegistryCounter>& counters) {
  // (kind, wanted) in the order the kinds were first named.
  std::vector<std::pair<uint16_t, uint64_t>> wanted;
  for (const auto& counter : counters) {
    const auto kind = ObjectType::parse_prefixed(counter.kind);
    if (!kind) return std::unexpected(model::Error::fatal("unknown v1 registry object " + counter.kind));
    auto seen = std::ranges::find(wanted, kind->id(), &std::pair<uint16_t, uint64_t>::first);
    if (seen == wanted.end()) {
      wanted.emplace_back(kind->id(), counter.value);
    } else {
      seen->second = std::max(seen->second, counter.value);
    }
  }
  v1::store::WriteBatch batch;
  for (const auto& [kind, value] : wanted) {
    auto raised = read_id_counter(store, batch, kind, value);
    if (!raised) return std::unexpected(std::move(raised.error()));
  }
  return commit(store, batch);
}

model::Result<void> delete_objects(const v1::store::Registry& registry, const std::vector<model::RegistryRef>& refs) {
  struct Deletion {
    const model::RegistryRef* ref;
    ObjectType kind;
    uint64_t id;
  };
  std::vector<Deletion> remaining;
  remaining.reserve(refs.size());
  for (const auto& ref : refs) {
    const auto kind = ObjectType::parse_prefixed(ref.kind);
    if (!kind) {
      return std::unexpected(
          model::Error::fatal("cannot delete " + deleted_object_text(ref) + ": unknown v1 registry object " + ref.kind));
    }
    const uint64_t id = ref.id.value_or(ObjectType::kSingletonId);
    if (written_by_own_path(kind->id())) {
      auto stored = registry.get(*kind, id);
      if (!stored) return std::unexpected(adapter_v1::from_v1_store(std::move(stored.error())));
      if (!*stored) continue;
      return std::unexpected(model::Error::not_yet_available("deleting v1 " + ref.kind + " objects", "target"));
    }
    remaining.push_back({&ref, *kind, id});
  }

  // Rounds over the objects not yet deleted; one whose only linked objects
  // are still on the list waits for the next round.
  while (!remaining.empty()) {
    std::vector<Deletion> waiting;
    std::optional<std::pair<const model::RegistryRef*, std::string>> first_refusal;
    for (const Deletion& deletion : remaining) {
      auto result = registry.write(v1::store::registry::DeleteOp{deletion.kind, deletion.id, {}, nullptr});
      if (!result) return std::unexpected(adapter_v1::from_v1_store(std::move(result.error())));
      switch (result->kind) {
        case WriteResult::Kind::Success:
        case WriteResult::Kind::NotFound:
        case WriteResult::Kind::CannotDeleteSingleton: continue;
        case WriteResult::Kind::CannotDelete: {
          const bool linked_from_list = std::ranges::all_of(result->linked, [&](const ObjectId& linked) {
            return std::ranges::any_of(remaining, [&](const Deletion& other) {
              return &other != &deletion && other.kind == linked.kind && other.id == linked.id;
            });
          });
          if (linked_from_list) {
            if (!first_refusal) first_refusal.emplace(deletion.ref, result->to_string());
            waiting.push_back(deletion);
            continue;
          }
          break;
        }
        default: break;
      }
      return std::unexpected(
          model::Error::fatal("cannot delete " + deleted_object_text(*deletion.ref) + ": " + result->to_string()));
    }
    if (waiting.size() == remaining.size()) {
      return std::unexpected(model::Error::fatal("cannot delete " + deleted_object_text(*first_refusal->first) + ": " +
                                                 first_refusal->second));
    }
    remaining = std::move(waiting);
  }
  return {};
}

model::Result<void> commit(const v1::store::Store& store, v1::store::WriteBatch& batch) {
  if (batch.ops().empty() && batch.pending().empty()) return {};
  auto committed = store.commit(batch);
  if (!committed) return std::unexpected(adapter_v1::from_v1_store(std::move(committed.error())));
  return {};
}

}  // namespace target_v1::registry_io
