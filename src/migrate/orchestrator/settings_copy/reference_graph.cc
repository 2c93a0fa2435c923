#include "migrate/orchestrator/settings_copy/reference_graph.h"

#include <algorithm>

namespace migrate::orchestrator::settings_copy {

namespace {

std::vector<ObjectKey> references_of(const ObjectEntry& e, const ReferencesOf& references) {
  ObjectKey prefixed = e.key;
  if (!prefixed.name.starts_with("x:")) prefixed.name = "x:" + prefixed.name;
  return references(prefixed, e.value);
}

}  // namespace

ReferenceGraph reference_graph(std::vector<ObjectEntry> entries, const ReferencesOf& references) {
  ReferenceGraph g;
  g.entries = std::move(entries);
  for (std::size_t i = 0; i < g.entries.size(); ++i) g.lookup.insert_or_assign(g.entries[i].key, i);
  g.edges.resize(g.entries.size());
  for (std::size_t i = 0; i < g.entries.size(); ++i) {
    for (const auto& ref : references_of(g.entries[i], references)) {
      if (auto it = g.lookup.find(ref); it != g.lookup.end()) g.edges[i].push_back(it->second);
    }
  }
  return g;
}

std::vector<ObjectEntry> referenced_closure(const ReferenceGraph& graph, const ReferencesOf& references,
                                            const std::vector<ObjectEntry>& tasks) {
  std::vector<bool> visited(graph.entries.size(), false);
  std::vector<std::size_t> stack;
  for (const auto& task : tasks) {
    for (const auto& ref : references_of(task, references)) {
      if (auto it = graph.lookup.find(ref); it != graph.lookup.end()) stack.push_back(it->second);
    }
  }
  while (!stack.empty()) {
    const std::size_t node = stack.back();
    stack.pop_back();
    if (visited[node]) continue;
    visited[node] = true;
    for (std::size_t next : graph.edges[node])
      if (!visited[next]) stack.push_back(next);
  }
  std::vector<ObjectEntry> out;
  for (std::size_t i = 0; i < visited.size(); ++i)
    if (visited[i]) out.push_back(graph.entries[i]);
  return out;
}

}  // namespace migrate::orchestrator::settings_copy
