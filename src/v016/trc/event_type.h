// EventType: what a version 0.16 event or error is about, as its category and
// its global id (the stored code, unique across categories, below
// kEventIdSlots). Each event has a dotted name ("store.data-corruption"), a
// one-line description and a default level. Built from a category
// enumeration value (StoreEvent::DataCorruption) or by the lookups below,
// which give none, never a wrong event, for anything unknown.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "v016/trc/event_ids.h"
#include "v016/trc/level.h"

namespace v1::trc {
class DiagWriter;
}  // namespace v1::trc

namespace v016::trc {

using v1::trc::DiagWriter;

class EventType {
 public:
  template <CategoryEvent E>
  constexpr EventType(E event)  // NOLINT: every category's events convert implicitly
      : category_(static_cast<uint16_t>(CategoryOf<E>::value)), id_(static_cast<uint16_t>(event)) {}

  constexpr uint16_t category() const { return category_; }
  constexpr uint16_t code() const { return id_; }

  // The dotted name, a static text.
  std::string_view name() const;
  // The English description, a static text.
  std::string_view description() const;
  Level level() const;

  // The event whose id is `code`.
  static std::optional<EventType> from_code(uint16_t code);
  // The event whose dotted name equals `name` byte for byte.
  static std::optional<EventType> try_parse(std::string_view name);
  // Every event type: categories in number order, each in declaration order.
  static std::span<const EventType> all();

  // Category(Event), e.g. Store(DataCorruption).
  void diag(DiagWriter& w) const;

  // The event identifier alone, e.g. DataCorruption.
  void diag_event(DiagWriter& w) const;

  friend constexpr bool operator==(EventType, EventType) = default;

 private:
  uint16_t category_;
  uint16_t id_;
};

// The diagnostic form of a value of a category's own enumeration
// (StoreEvent::DataCorruption): the event identifier alone.
template <CategoryEvent E>
void diag(DiagWriter& w, E event) {
  EventType(event).diag_event(w);
}

}  // namespace v016::trc

template <>
struct std::hash<v016::trc::EventType> {
  size_t operator()(v016::trc::EventType t) const noexcept {
    return std::hash<uint32_t>()(static_cast<uint32_t>(t.category()) << 16 | t.code());
  }
};
