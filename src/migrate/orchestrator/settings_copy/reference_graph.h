// The reference closure of the tasks copy: the settings objects that the
// copied tasks refer to, directly or through other objects, so that the
// mapping engine can resolve those references while converting the tasks.
#pragma once

#include <cstddef>
#include <functional>
#include <unordered_map>
#include <vector>

#include "migrate/orchestrator/settings_copy/registry_keys.h"

namespace migrate::orchestrator::settings_copy {

// The references of one object as the mapping engine finds them, given the
// kind name with the "x:" prefix and the object's JSON form.
using ReferencesOf = std::function<std::vector<ObjectKey>(const ObjectKey& prefixed, const platform::json::Json&)>;

struct ReferenceGraph {
  std::vector<ObjectEntry> entries;
  // Per node, the nodes it refers to.
  std::vector<std::vector<std::size_t>> edges;
  // The node of each key; a later duplicate wins.
  std::unordered_map<ObjectKey, std::size_t, ObjectKeyHash> lookup;
};

ReferenceGraph reference_graph(std::vector<ObjectEntry> entries, const ReferencesOf& references);

// Copies of the listed objects the tasks reach, in the graph's list order.
std::vector<ObjectEntry> referenced_closure(const ReferenceGraph& graph, const ReferencesOf& references,
                                            const std::vector<ObjectEntry>& tasks);

}  // namespace migrate::orchestrator::settings_copy
