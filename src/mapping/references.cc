#include "mapping/references.h"

#include <algorithm>
#include <functional>
#include <map>
#include <queue>
#include <set>

namespace mapping {
namespace {

using platform::json::Json;

uint8_t kind_rank(std::string_view kind) {
  constexpr std::string_view kRanked[] = {"x:Tenant", "x:Domain", "x:Directory", "x:Role", "x:Account",
                                          "x:MailingList"};
  for (uint8_t i = 0; i < std::size(kRanked); ++i) {
    if (kRanked[i] == kind) return i;
  }
  return 6;
}

// The object kind a reference of `name` points at: a view's object.
std::optional<std::string> referenced_kind(const CompiledSchema& schema, const std::string& name) {
  if (!name.starts_with("x:")) return std::nullopt;
  const auto* object = schema.object(name);
  if (object && object->kind == ObjectKind::view && object->object_name) return *object->object_name;
  return name;
}

void add_reference(const CompiledSchema& schema, const std::string& name, std::string_view text,
                   std::vector<ReferencePair>& out) {
  const auto kind = referenced_kind(schema, name);
  const auto id = decode_id(text);
  if (kind && id) out.emplace_back(*kind, *id);
}

struct Edge {
  std::string property;
  std::size_t from;
  std::size_t to;
  bool alive = true;
};

struct Node {
  std::vector<std::size_t> out;
  std::vector<std::size_t> in;
  std::size_t pending = 0;
  bool placed = false;
};

}  // namespace

std::strong_ordering WriteOrderKey::operator<=>(const WriteOrderKey& other) const {
  if (auto c = rank <=> other.rank; c != 0) return c;
  if (auto c = kind <=> other.kind; c != 0) return c;
  return *id <=> *other.id;
}

WriteOrderKey write_order_key(const ConvertedObject& object) {
  return WriteOrderKey{kind_rank(object.target_kind), object.target_kind, &object.target_id};
}

const FieldSet* property_set_of(const CompiledSchema& schema, std::string_view kind, const Json& value) {
  const auto* def = schema.schema(kind);
  if (!def) return nullptr;
  if (def->is_single()) return schema.fields(*def->single);
  if (!value.is_object()) return nullptr;
  const auto type = value.find("@type");
  if (type == value.end() || !type->is_string()) return nullptr;
  const auto& name = type->get_ref<const std::string&>();
  for (const auto& variant : def->variants) {
    if (variant.name == name) return variant.schema_name ? schema.fields(*variant.schema_name) : nullptr;
  }
  return nullptr;
}

std::optional<uint64_t> decode_id(std::string_view text) {
  if (text.starts_with('#')) return std::nullopt;
  const auto id = parse_reference(text);
  return id ? id->number() : std::nullopt;
}

void collect_object_references(const CompiledSchema& schema, std::string_view name, const Json& value,
                               std::vector<ReferencePair>& out) {
  const auto* fields = property_set_of(schema, name, value);
  if (!fields || !value.is_object()) return;
  for (const auto& [member, inner] : value.items()) {
    const auto property = fields->properties.find(member);
    if (property != fields->properties.end()) collect_references(schema, property->second.type, inner, out);
  }
}

void collect_references(const CompiledSchema& schema, const ValueType& type, const Json& value,
                        std::vector<ReferencePair>& out) {
  switch (type.kind) {
    case ValueType::Kind::object_id:
      if (value.is_string()) add_reference(schema, type.name, value.get_ref<const std::string&>(), out);
      break;
    case ValueType::Kind::set:
      if (value.is_object() && !type.inner.empty() && type.inner[0].kind == ValueType::Kind::object_id) {
        for (const auto& [key, _] : value.items()) add_reference(schema, type.inner[0].name, key, out);
      }
      break;
    case ValueType::Kind::map:
      if (!value.is_object() || type.inner.size() != 2) break;
      for (const auto& [key, inner] : value.items()) {
        if (type.inner[0].kind == ValueType::Kind::object_id) add_reference(schema, type.inner[0].name, key, out);
        collect_references(schema, type.inner[1], inner, out);
      }
      break;
    case ValueType::Kind::object: collect_object_references(schema, type.name, value, out); break;
    case ValueType::Kind::object_list:
      if (!value.is_object()) break;
      for (const auto& [_, entry] : value.items()) collect_object_references(schema, type.name, entry, out);
      break;
    default: break;
  }
}

void resolve_references(const CompiledSchema& target, Outcome& outcome) {
  auto& objects = outcome.objects;
  const std::size_t n = objects.size();
  std::map<ReferencePair, std::size_t> table;
  for (std::size_t i = 0; i < n; ++i) {
    if (const auto id = objects[i].target_id.number()) table[{objects[i].target_kind, *id}] = i;
  }

  std::vector<Edge> edges;
  std::vector<Node> nodes(n);
  if (!table.empty()) {
    for (std::size_t i = 0; i < n; ++i) {
      const auto& value = objects[i].value;
      if (!value.is_object()) continue;
      const auto* fields = property_set_of(target, objects[i].target_kind, value);
      if (!fields) continue;
      for (const auto& [member, inner] : value.items()) {
        const auto property = fields->properties.find(member);
        if (property == fields->properties.end()) continue;
        std::vector<ReferencePair> found;
        collect_references(target, property->second.type, inner, found);
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        for (const auto& pair : found) {
          const auto to = table.find(pair);
          if (to == table.end() || to->second == i) continue;
          nodes[i].out.push_back(edges.size());
          nodes[to->second].in.push_back(edges.size());
          ++nodes[i].pending;
          edges.push_back(Edge{member, i, to->second});
        }
      }
    }
  }

  const auto ready_less = [&](std::size_t a, std::size_t b) {
    const auto c = write_order_key(objects[a]) <=> write_order_key(objects[b]);
    return c != 0 ? c > 0 : a > b;  // std::priority_queue yields the greatest
  };
  std::priority_queue<std::size_t, std::vector<std::size_t>, decltype(ready_less)> ready(ready_less);
  for (std::size_t i = 0; i < n; ++i) {
    if (nodes[i].pending == 0) ready.push(i);
  }
  std::vector<std::size_t> order;
  std::vector<std::pair<std::size_t, std::vector<std::string>>> splits;
  while (order.size() < n) {
    while (!ready.empty()) {
      const std::size_t i = ready.top();
      ready.pop();
      nodes[i].placed = true;
      order.push_back(i);
      for (const auto e : nodes[i].in) {
        if (!edges[e].alive) continue;
        edges[e].alive = false;
        if (--nodes[edges[e].from].pending == 0) ready.push(edges[e].from);
      }
    }
    if (order.size() == n) break;

    // Tarjan's components of the unplaced objects over alive edges.
    std::vector<int> index(n, -1), low(n, 0);
    std::vector<bool> on_stack(n, false);
    std::vector<std::size_t> stack;
    std::vector<std::size_t> component_size(n, 0);
    std::vector<std::size_t> component_of(n, 0);
    int counter = 0;
    std::function<void(std::size_t)> visit = [&](std::size_t v) {
      index[v] = low[v] = counter++;
      stack.push_back(v);
      on_stack[v] = true;
      for (const auto e : nodes[v].out) {
        if (!edges[e].alive) continue;
        const std::size_t w = edges[e].to;
        if (nodes[w].placed) continue;
        if (index[w] < 0) {
          visit(w);
          low[v] = std::min(low[v], low[w]);
        } else if (on_stack[w]) {
          low[v] = std::min(low[v], index[w]);
        }
      }
      if (low[v] == index[v]) {
        std::vector<std::size_t> members;
        std::size_t w;
        do {
          w = stack.back();
          stack.pop_back();
          on_stack[w] = false;
          members.push_back(w);
        } while (w != v);
        for (const auto m : members) {
          component_of[m] = v;
          component_size[m] = members.size();
        }
      }
    };
    for (std::size_t i = 0; i < n; ++i) {
      if (!nodes[i].placed && index[i] < 0) visit(i);
    }
    std::optional<std::size_t> split;
    for (std::size_t i = 0; i < n; ++i) {
      if (nodes[i].placed || component_size[i] < 2) continue;
      if (!split || write_order_key(objects[i]) < write_order_key(objects[*split])) split = i;
    }
    if (!split) break;  // cannot happen: every unplaced object waits on a cycle
    std::vector<std::string> names;
    for (const auto e : nodes[*split].out) {
      if (!edges[e].alive) continue;
      edges[e].alive = false;
      if (std::find(names.begin(), names.end(), edges[e].property) == names.end()) names.push_back(edges[e].property);
    }
    nodes[*split].pending = 0;
    splits.emplace_back(*split, std::move(names));
    ready.push(*split);
  }

  std::vector<DeferredUpdate> deferred;
  std::vector<std::size_t> position(n, 0);
  for (std::size_t p = 0; p < order.size(); ++p) position[order[p]] = p;
  for (const auto& [i, names] : splits) {
    std::map<ReferencePair, std::size_t> later;
    for (std::size_t p = position[i] + 1; p < order.size(); ++p) {
      const auto& o = objects[order[p]];
      if (const auto id = o.target_id.number()) later[{o.target_kind, *id}] = p;
    }
    auto& object = objects[i];
    if (!object.value.is_object()) continue;
    const auto* fields = property_set_of(target, object.target_kind, object.value);
    const ObjectRef source{object.source_id, object.source_kind};
    Json update = Json::object();
    const auto refers_later = [&](const ValueType& element, const std::string& key) {
      std::vector<ReferencePair> found;
      add_reference(target, element.name, key, found);
      return !found.empty() && later.contains(found.front());
    };
    for (const auto& name : names) {
      const auto member = object.value.find(name);
      if (member == object.value.end()) continue;
      const PropertyDef* property = nullptr;
      if (fields) {
        const auto it = fields->properties.find(name);
        if (it != fields->properties.end()) property = &it->second;
      }
      std::optional<Json> first;
      if (property) {
        const auto& type = property->type;
        const bool keyed_by_id =
            (type.kind == ValueType::Kind::map || type.kind == ValueType::Kind::set) && !type.inner.empty() &&
            type.inner[0].kind == ValueType::Kind::object_id && member->is_object();
        if (property->nullable) {
          first = Json(nullptr);
        } else if (keyed_by_id) {
          Json kept = Json::object();
          for (const auto& [key, inner] : member->items()) {
            if (!refers_later(type.inner[0], key)) kept[key] = inner;
          }
          first = std::move(kept);
        } else if (type.kind == ValueType::Kind::object) {
          const auto* def = target.schema(type.name);
          if (def && !def->is_single()) {
            for (const auto& variant : def->variants) {
              if (!variant.schema_name) {
                first = Json{{"@type", variant.name}};
                break;
              }
            }
          }
        }
      }
      if (!first) {
        push_issue(outcome.issues, source, name, issue::Cycle{});
        continue;
      }
      update[name] = std::exchange(*member, std::move(*first));
      push_issue(outcome.issues, source, name, issue::Deferred{});
    }
    if (!update.empty()) {
      deferred.push_back(DeferredUpdate{object.source_id, object.source_kind, object.target_id, object.target_kind,
                                        std::move(update)});
    }
  }

  std::vector<ConvertedObject> ordered;
  ordered.reserve(n);
  for (const auto i : order) ordered.push_back(std::move(objects[i]));
  objects = std::move(ordered);
  outcome.deferred = std::move(deferred);
}

Outcome order_for_writing(const CompiledSchema& target, std::vector<ConvertedObject> objects) {
  Outcome outcome;
  outcome.objects = std::move(objects);
  resolve_references(target, outcome);
  return outcome;
}

}  // namespace mapping
