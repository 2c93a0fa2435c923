// Readers of store errors for tests: the event name, the context keys in
// order, and the text or bytes under a key.
#pragma once

#include <string>
#include <vector>

#include "support/hex.h"
#include "v016/store/bytes.h"

namespace v016::store::testing {

inline std::string event_name(const Error& e) { return std::string(e.event_type().name()); }

inline std::vector<std::string> context_keys(const Error& e) {
  std::vector<std::string> out;
  for (const auto& [k, v] : e.event().keys) out.emplace_back(trc::key_name(k));
  return out;
}

inline std::string text_of(const Error& e, trc::Key key) {
  const auto* v = e.event().find(key);
  if (!v) return "<missing>";
  if (const auto* t = std::get_if<generic::trc::Text>(&v->variant())) return std::string(t->view());
  return v->to_string();
}

inline Bytes bytes_of(const Error& e, trc::Key key) {
  const auto* v = e.event().find(key);
  if (!v) return {};
  if (const auto* b = std::get_if<6>(&v->variant())) return *b;
  return {};
}

using support::hex;

}  // namespace v016::store::testing
