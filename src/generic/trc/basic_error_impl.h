// Member definitions of BasicValue and BasicError. Included only by the .cc
// file of each version that instantiates them explicitly.
#pragma once

#include <algorithm>

#include "generic/trc/basic_error.h"
#include "generic/trc/leaf_text.h"

namespace generic::trc {

template <class E>
FmtResult BasicValue<E>::fmt(TextSink& sink, std::optional<int> precision) const {
  const auto put = [&](std::string_view s) -> FmtResult {
    if (!sink.write(s)) return std::unexpected(FmtError{});
    return {};
  };
  switch (kind()) {
    case Kind::String: return put(std::get<0>(v_).view());
    case Kind::UInt: return put(std::to_string(std::get<1>(v_)));
    case Kind::Int: return put(std::to_string(std::get<2>(v_)));
    case Kind::Float: return put(float_text(std::get<3>(v_), precision));
    case Kind::Timestamp: return put(std::to_string(std::get<4>(v_).value));
    case Kind::Duration: return put(std::to_string(std::get<5>(v_).value));
    case Kind::Bytes: return put(base64_text(std::get<6>(v_)));
    case Kind::Bool: return put(std::get<7>(v_) ? "true" : "false");
    case Kind::Ipv4: return put(ipv4_text(std::get<8>(v_).octets));
    case Kind::Ipv6: return put(ipv6_text(std::get<9>(v_).octets));
    case Kind::Event: {
      if (auto r = put("{"); !r) return r;
      if (auto r = std::get<10>(v_).fmt(sink); !r) return r;
      return put("}");
    }
    case Kind::Array: {
      if (auto r = put("["); !r) return r;
      bool first = true;
      for (const auto& item : std::get<11>(v_)) {
        if (!first) {
          if (auto r = put(", "); !r) return r;
        }
        first = false;
        if (auto r = item.fmt(sink, precision); !r) return r;
      }
      return put("]");
    }
    case Kind::None: return put("(null)");
  }
  return {};
}

template <class E>
std::string BasicValue<E>::to_string() const {
  std::string out;
  StringSink sink(out);
  (void)fmt(sink);
  return out;
}

template <class E>
void BasicValue<E>::diag(DiagWriter& w) const {
  static constexpr std::string_view kNames[] = {"String", "UInt",  "Int",  "Float", "Timestamp", "Duration", "Bytes",
                                                "Bool",   "Ipv4",  "Ipv6", "Event", "Array",     "None"};
  if (kind() == Kind::None) {
    w.word("None");
    return;
  }
  w.open_tuple(kNames[v_.index()]).item();
  switch (kind()) {
    case Kind::String: w.text(std::get<0>(v_).view()); break;
    case Kind::UInt: w.uint(std::get<1>(v_)); break;
    case Kind::Int: w.sint(std::get<2>(v_)); break;
    case Kind::Float: w.float64(std::get<3>(v_)); break;
    case Kind::Timestamp: w.uint(std::get<4>(v_).value); break;
    case Kind::Duration: w.uint(std::get<5>(v_).value); break;
    case Kind::Bytes: w.bytes(std::get<6>(v_)); break;
    case Kind::Bool: w.boolean(std::get<7>(v_)); break;
    case Kind::Ipv4: w.word(ipv4_text(std::get<8>(v_).octets)); break;
    case Kind::Ipv6: w.word(ipv6_text(std::get<9>(v_).octets)); break;
    case Kind::Event: std::get<10>(v_).diag(w); break;
    case Kind::Array:
      w.open_list();
      for (const auto& item : std::get<11>(v_)) {
        w.item();
        item.diag(w);
      }
      w.close();
      break;
    case Kind::None: break;
  }
  w.close();
}

template <class V>
void BasicEvent<V>::push_ctx(Key key, Value value) {
  if constexpr (V::kReserveFiveBeforeAppend) {
    // Room for at least five more pairs: an empty list gets exactly five, a
    // fuller one the larger of twice its room and its count plus five.
    if (keys.capacity() - keys.size() < 5) keys.reserve(std::max(keys.capacity() * 2, keys.size() + 5));
  }
  keys.emplace_back(key, std::move(value));
}

template <class V>
auto BasicEvent<V>::find(Key key) const -> const Value* {
  for (const auto& [k, v] : keys) {
    if (k == key) return &v;
  }
  return nullptr;
}

template <class V>
auto BasicEvent<V>::find(Key key) -> Value* {
  for (auto& [k, v] : keys) {
    if (k == key) return &v;
  }
  return nullptr;
}

template <class V>
BasicError<V>::BasicError(EventType type) : event_(std::make_unique<Event>(Event{type, {}})) {
  if constexpr (V::kInitialRoom > 0) event_->keys.reserve(V::kInitialRoom);
}

template <class V>
BasicError<V>::~BasicError() = default;

template <class V>
BasicError<V> BasicError<V>::corrupted_key(std::span<const uint8_t> key,
                                           std::optional<std::span<const uint8_t>> value,
                                           std::string_view location) {
  BasicError e(V::data_corruption());
  e.ctx(V::kKey, Value::from_bytes(key));
  if (value) e.ctx(V::kValue, Value::from_bytes(*value));
  e.ctx(V::kCausedBy, Value::fixed(location));
  return e;
}

template <class V>
FmtResult BasicError<V>::fmt(TextSink& sink) const {
  const auto put = [&](std::string_view s) -> FmtResult {
    if (!sink.write(s)) return std::unexpected(FmtError{});
    return {};
  };
  const EventType type = event_->inner;
  if (auto r = put(type.description()); !r) return r;
  if (auto r = put(" ("); !r) return r;
  if (auto r = put(type.name()); !r) return r;
  if (auto r = put(")"); !r) return r;
  bool first = true;
  for (const auto& [key, value] : event_->keys) {
    if (auto r = put(first ? ": " : ", "); !r) return r;
    first = false;
    if (auto r = put(V::key_name(key)); !r) return r;
    if (auto r = put(" = "); !r) return r;
    if (auto r = value.fmt(sink); !r) return r;
  }
  return {};
}

template <class V>
std::string BasicError<V>::to_string() const {
  std::string out;
  StringSink sink(out);
  (void)fmt(sink);
  return out;
}

template <class V>
void BasicError<V>::diag(DiagWriter& w) const {
  w.open_tuple("Error").item();
  w.open_record("Event").field("inner");
  event_->inner.diag(w);
  w.field("keys").open_list();
  for (const auto& [key, value] : event_->keys) {
    w.item().open_tuple("").item().capitalized(V::key_name(key)).item();
    value.diag(w);
    w.close();
  }
  w.close().close().close();
}

}  // namespace generic::trc
