// BasicEventType<V>: what an event or error of one server version is about,
// as its category and its global id (the stored code, unique across
// categories, below V::kIdSlots). Each event has a dotted name
// ("store.data-corruption"), a one-line description and a default level.
// Built from a category enumeration value (StoreEvent::DataCorruption) or by
// the lookups, which give none, never a wrong event, for anything unknown.
// Instances: v1::trc::EventType and v016::trc::EventType; each version keeps
// its own ids, names and levels.
//
// REQUIRES: V derives from EventIds over the version's ids (event_ids.h) and
// declares a struct Table, defined in the version's table file only, whose
// kRows is that version's EventRow<V> array, each id below kIdSlots once.
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

namespace generic::trc {

class DiagWriter;

// What a version's ids give the event type: its Level enumeration (with
// Level::Info), its Category enumeration, CategoryOf<E>::value for each
// category enumeration E, and the bound of its ids.
template <class LevelT, class CategoryT, template <class> class CategoryOfT, uint16_t IdSlots>
struct EventIds {
  using Level = LevelT;
  static constexpr uint16_t kIdSlots = IdSlots;
  // Whether E is one of the category enumerations.
  template <class E>
  static constexpr bool kIsEvent = requires {
    { CategoryOfT<E>::value } -> std::convertible_to<CategoryT>;
  };
  // The category number of the category enumeration E.
  template <class E>
  static constexpr uint16_t kCategoryOf = static_cast<uint16_t>(CategoryOfT<E>::value);
};

template <class V>
class BasicEventType {
 public:
  using Level = typename V::Level;

  template <class E>
    requires(V::template kIsEvent<E>)
  constexpr BasicEventType(E event)  // NOLINT: every category's events convert implicitly
      : category_(V::template kCategoryOf<E>), id_(static_cast<uint16_t>(event)) {}

  constexpr uint16_t category() const { return category_; }
  constexpr uint16_t code() const { return id_; }

  // The dotted name, a static text.
  std::string_view name() const;
  // The English description, a static text.
  std::string_view description() const;
  Level level() const;

  // The event whose id is `code`.
  static std::optional<BasicEventType> from_code(uint16_t code);
  // The event whose dotted name equals `name` byte for byte.
  static std::optional<BasicEventType> try_parse(std::string_view name);
  // Every event type: categories in number order, each in declaration order.
  static std::span<const BasicEventType> all();

  // Category(Event), e.g. Store(DataCorruption).
  void diag(DiagWriter& w) const;

  // The event identifier alone, e.g. DataCorruption.
  void diag_event(DiagWriter& w) const;

  friend constexpr bool operator==(BasicEventType, BasicEventType) = default;

 private:
  uint16_t category_;
  uint16_t id_;
};

// A row of a version's event table.
template <class V>
struct EventRow {
  BasicEventType<V> type;
  typename V::Level level;
  std::string_view name;
  std::string_view description;
};

}  // namespace generic::trc

template <class V>
struct std::hash<generic::trc::BasicEventType<V>> {
  size_t operator()(generic::trc::BasicEventType<V> t) const noexcept {
    return std::hash<uint32_t>()(static_cast<uint32_t>(t.category()) << 16 | t.code());
  }
};
