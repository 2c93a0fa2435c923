// Readers of store errors for tests: the event name, the context keys in
// order, and the text, bytes or number under a key.
#pragma once

#include <string>
#include <vector>

#include "v1/store/store_error.h"

namespace v1::store::testing {

inline std::string event_name(const Error& e) { return std::string(e.event_type().name()); }

inline std::vector<std::string> context_keys(const Error& e) {
  std::vector<std::string> out;
  for (const auto& [k, v] : e.event().keys) out.emplace_back(trc::key_name(k));
  return out;
}

inline const trc::Value* find(const Error& e, trc::Key key) { return e.event().find(key); }

inline std::string text_of(const Error& e, trc::Key key) {
  const auto* v = find(e, key);
  if (!v) return "<missing>";
  if (const auto* t = std::get_if<generic::trc::Text>(&v->variant())) return std::string(t->view());
  return v->to_string();
}

inline Bytes bytes_of(const Error& e, trc::Key key) {
  const auto* v = find(e, key);
  if (!v) return {};
  if (const auto* b = std::get_if<6>(&v->variant())) return *b;
  return {};
}

inline uint64_t uint_of(const Error& e, trc::Key key) {
  const auto* v = find(e, key);
  if (!v) return ~0ull;
  if (const auto* n = std::get_if<1>(&v->variant())) return *n;
  return ~0ull;
}

}  // namespace v1::store::testing
