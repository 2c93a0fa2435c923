#include "mapping/tenants.h"

#include <algorithm>
#include <utility>

#include "mapping/references.h"
#include "mapping/target_check.h"

namespace mapping {
namespace {

using platform::json::Json;

constexpr uint64_t kCopyMask = 0x3FFFFFFFFFFFFFFFull;
constexpr uint64_t kCopyBit = 0x4000000000000000ull;

IssueKind removal_issue(const PendingReference& p) {
  if (p.problem == ReferenceProblem::target_not_migrated) return issue::ReferenceRemoved{p.target};
  return issue::ReferenceOtherTenant{p.target};
}

std::string joined(const Path& path, std::string_view key) {
  return path.text().empty() ? std::string(key) : path.text() + "/" + std::string(key);
}

std::optional<uint64_t> tenant_of(const Json& value) {
  const auto* member = platform::json::find(value, "memberTenantId");
  if (!member || !member->is_string()) return std::nullopt;
  return decode_id(member->get_ref<const std::string&>());
}

bool has_tenant_property(const CompiledSchema& schema, const std::string& fields) {
  const auto* set = schema.fields(fields);
  return set && set->properties.contains("memberTenantId");
}

bool copy_taken(const ReferenceWalk& walk, const std::string& kind, uint64_t candidate) {
  if (const auto m = walk.migrated->find(kind); m != walk.migrated->end() && m->second.contains(candidate)) return true;
  return std::any_of(walk.shared_copies->begin(), walk.shared_copies->end(),
                     [&](const auto& entry) { return entry.second == candidate; });
}

}  // namespace

uint64_t shared_copy_id(std::string_view schema, uint64_t id, uint64_t tenant) {
  uint64_t hash = 0xCBF29CE484222325ull;
  const auto add = [&](uint8_t byte) {
    hash ^= byte;
    hash *= 0x100000001B3ull;
  };
  for (const char c : schema) add(static_cast<uint8_t>(c));
  for (int i = 0; i < 8; ++i) add(static_cast<uint8_t>(id >> (8 * i)));
  for (int i = 0; i < 8; ++i) add(static_cast<uint8_t>(tenant >> (8 * i)));
  return (hash & kCopyMask) + kCopyBit;
}

std::optional<PendingReference> resolve_reference(const ReferenceWalk& walk, std::string_view name,
                                                  std::string_view text) {
  if (name.size() < 2 || !name.starts_with("x:")) return std::nullopt;
  std::string kind(name);
  if (const auto* object = walk.schema->object(name); object && object->kind == ObjectKind::view && object->object_name) {
    kind = *object->object_name;
  }
  if (text.empty() || text.size() > 13) return std::nullopt;
  const auto id = decode_id(text);
  if (!id) return std::nullopt;
  const ObjectRef target = schema_name(kind, ObjectId::numeric(*id));
  const auto objects = walk.migrated->find(kind);
  if (objects == walk.migrated->end() || !objects->second.contains(*id)) {
    return PendingReference{target, walk.path.text(), ReferenceProblem::target_not_migrated, std::nullopt, walk.tenant};
  }
  if (!walk.tenant) return std::nullopt;
  const auto& target_tenant = objects->second.at(*id);
  if (target_tenant == walk.tenant) return std::nullopt;
  if (!walk.tenant_scoped->contains(kind)) return std::nullopt;
  return PendingReference{target, walk.path.text(),
                          target_tenant ? ReferenceProblem::target_in_other_tenant
                                        : ReferenceProblem::target_without_tenant,
                          target_tenant, walk.tenant};
}

void flush_pending_references(ReferenceWalk& walk) {
  auto pending = std::exchange(walk.pending, {});
  for (const auto& p : pending) push_issue(*walk.issues, walk.object, p.path, removal_issue(p));
}

void drop_dangling_keys(ReferenceWalk& walk, std::string_view name, Json& object) {
  std::vector<std::pair<std::string, PendingReference>> found;
  for (const auto& [key, _] : object.items()) {
    if (auto problem = resolve_reference(walk, name, key)) found.emplace_back(key, std::move(*problem));
  }
  for (const auto& [key, problem] : found) {
    object.erase(key);
    push_issue(*walk.issues, walk.object, joined(walk.path, key), removal_issue(problem));
  }
}

Verdict check_object_references(ReferenceWalk& walk, std::string_view name, Json& value) {
  if (!value.is_object()) return Verdict::keep;
  const auto* fields = property_set_of(*walk.schema, name, value);
  if (!fields) return Verdict::keep;
  Verdict verdict = Verdict::keep;
  for (auto& [member, inner] : value.items()) {
    const auto property = fields->properties.find(member);
    if (property == fields->properties.end()) continue;
    walk.path.push(member);
    if (check_value_references(walk, property->second.type, inner) == Verdict::drop) {
      if (property->second.nullable) {
        inner = nullptr;
        flush_pending_references(walk);
      } else {
        verdict = Verdict::drop;
      }
    }
    walk.path.pop();
  }
  return verdict;
}

Verdict check_value_references(ReferenceWalk& walk, const ValueType& type, Json& value) {
  switch (type.kind) {
    case ValueType::Kind::object: return check_object_references(walk, type.name, value);
    case ValueType::Kind::object_id: {
      if (!value.is_string()) return Verdict::keep;
      auto problem = resolve_reference(walk, type.name, value.get_ref<const std::string&>());
      if (!problem) return Verdict::keep;
      const auto& kind = problem->target.kind;
      const uint64_t target_id = *problem->target.id.number();
      if (problem->problem == ReferenceProblem::target_without_tenant &&
          (kind == "x:DnsServer" || kind == "x:AcmeProvider")) {
        const auto key = std::make_tuple(kind, target_id, *walk.tenant);
        auto it = walk.shared_copies->find(key);
        if (it == walk.shared_copies->end()) {
          uint64_t candidate = shared_copy_id(kind, target_id, *walk.tenant);
          while (copy_taken(walk, kind, candidate)) candidate = ((candidate + 1) & kCopyMask) | kCopyBit;
          it = walk.shared_copies->emplace(key, candidate).first;
        }
        value = number_text(it->second);
        push_issue(*walk.issues, walk.object, walk.path.text(),
                   issue::ReferenceRedirected{problem->target, schema_name(kind, ObjectId::numeric(it->second))});
        return Verdict::keep;
      }
      walk.pending.push_back(std::move(*problem));
      return Verdict::drop;
    }
    case ValueType::Kind::object_list: {
      if (!value.is_object() || value.empty()) return Verdict::keep;
      std::vector<std::string> removed;
      for (auto& [key, entry] : value.items()) {
        walk.path.push(key);
        if (check_object_references(walk, type.name, entry) == Verdict::drop) removed.push_back(key);
        walk.path.pop();
      }
      if (removed.empty()) return Verdict::keep;
      for (const auto& key : removed) value.erase(key);
      renumber_object_list(value);
      flush_pending_references(walk);
      return Verdict::keep;
    }
    case ValueType::Kind::set:
      if (value.is_object() && !type.inner.empty() && type.inner[0].kind == ValueType::Kind::object_id) {
        drop_dangling_keys(walk, type.inner[0].name, value);
      }
      return Verdict::keep;
    case ValueType::Kind::map: {
      if (!value.is_object() || type.inner.size() != 2) return Verdict::keep;
      if (type.inner[0].kind == ValueType::Kind::object_id) drop_dangling_keys(walk, type.inner[0].name, value);
      std::vector<std::string> removed;
      for (auto& [key, entry] : value.items()) {
        walk.path.push(key);
        if (check_value_references(walk, type.inner[1], entry) == Verdict::drop) removed.push_back(key);
        walk.path.pop();
      }
      if (!removed.empty()) {
        for (const auto& key : removed) value.erase(key);
        flush_pending_references(walk);
      }
      return Verdict::keep;
    }
    default: return Verdict::keep;
  }
}

void check_tenants(const ConvertContext& context, Outcome& outcome) {
  const auto& target = *context.target_schema;
  auto& objects = outcome.objects;
  std::set<uint64_t> tenants;
  for (const auto& o : objects) {
    if (o.target_kind == "x:Tenant") {
      if (const auto id = o.target_id.number()) tenants.insert(*id);
    }
  }
  const auto migrated_tenant = [&](const Json& value) -> std::optional<uint64_t> {
    const auto t = tenant_of(value);
    if (t && tenants.contains(*t)) return t;
    return std::nullopt;
  };
  MigratedObjects migrated;
  for (const auto& o : objects) {
    if (const auto id = o.target_id.number()) migrated[o.target_kind][*id] = migrated_tenant(o.value);
  }
  std::set<std::string, std::less<>> scoped;
  for (const auto& [name, def] : target.schemas()) {
    bool has = def.is_single() && has_tenant_property(target, *def.single);
    for (const auto& variant : def.variants) {
      if (variant.schema_name && has_tenant_property(target, *variant.schema_name)) has = true;
    }
    if (has) scoped.insert(name);
  }

  SharedCopies copies;
  std::vector<bool> removed(objects.size(), false);
  for (std::size_t i = 0; i < objects.size(); ++i) {
    auto& o = objects[i];
    ReferenceWalk walk;
    walk.tenant = migrated_tenant(o.value);
    walk.shared_copies = &copies;
    walk.schema = &target;
    walk.migrated = &migrated;
    walk.tenant_scoped = &scoped;
    walk.issues = &outcome.issues;
    walk.object = ObjectRef{o.source_id, o.source_kind};
    check_object_references(walk, o.target_kind, o.value);
    if (const auto* account = platform::json::find(o.value, "accountId"); account && account->is_string()) {
      const auto id = parse_reference(account->get_ref<const std::string&>());
      if (id && id->number() && !context.owner_accounts.contains(*id->number())) {
        push_issue(outcome.issues, walk.object, "",
                   issue::Dropped{DropReason(DropReason::Kind::owner_not_listed, ObjectRef{*id, "x:Account"}),
                                  std::nullopt});
        outcome.dropped.push_back(DroppedObject{o.source_id, o.source_kind});
        removed[i] = true;
        continue;
      }
    }
    if (walk.pending.empty()) continue;
    const auto* def = target.schema(o.target_kind);
    const VariantDef* bare = nullptr;
    if (def && !def->is_single()) {
      for (const auto& variant : def->variants) {
        if (!variant.schema_name) {
          bare = &variant;
          break;
        }
      }
    }
    const bool clearable =
        o.target_kind == "x:SpamAi" || o.target_kind == "x:DnsManagement" || o.target_kind == "x:CertificateManagement";
    if (clearable && bare) {
      o.value = Json{{"@type", bare->name}};
      flush_pending_references(walk);
      continue;
    }
    for (const auto& p : walk.pending) {
      if (p.problem == ReferenceProblem::target_not_migrated) {
        push_issue(outcome.issues, walk.object, p.path, issue::UnclearableReference{p.target});
      } else {
        std::optional<ObjectRef> target_tenant;
        if (p.target_tenant) target_tenant = ObjectRef{ObjectId::numeric(*p.target_tenant), "x:Tenant"};
        push_issue(outcome.issues, walk.object, p.path,
                   issue::TenantMismatch{p.target, target_tenant,
                                         ObjectRef{ObjectId::numeric(p.own_tenant.value_or(0)), "x:Tenant"}});
      }
    }
  }

  std::vector<ConvertedObject> kept;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    if (!removed[i]) kept.push_back(std::move(objects[i]));
  }
  objects = std::move(kept);

  for (const auto& [key, copy_id] : copies) {
    const auto& [kind, shared_id, tenant] = key;
    const auto shared = std::find_if(objects.begin(), objects.end(), [&](const ConvertedObject& o) {
      return o.target_kind == kind && o.target_id.number() == shared_id && !migrated_tenant(o.value);
    });
    if (shared == objects.end()) continue;
    ConvertedObject copy = *shared;
    copy.target_id = ObjectId::numeric(copy_id);
    if (copy.value.is_object()) {
      copy.value["memberTenantId"] = number_text(tenant);
      if (const auto description = copy.value.find("description");
          description != copy.value.end() && description->is_string()) {
        std::string name = number_text(tenant);
        for (const auto& o : objects) {
          if (o.target_kind == "x:Tenant" && o.target_id.number() == tenant) {
            if (const auto* n = platform::json::find(o.value, "name"); n && n->is_string()) name = n->get<std::string>();
          }
        }
        *description = description->get<std::string>() + " (" + name + ")";
      }
    }
    objects.push_back(std::move(copy));
  }
}

}  // namespace mapping
