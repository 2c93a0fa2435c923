// Member definitions of BasicEventType: the lookups over the version's event
// table V::Table::kRows. Included only by the table file of each version,
// which instantiates them explicitly.
#pragma once

#include <array>
#include <utility>

#include "generic/trc/basic_event_type.h"
#include "generic/trc/diag.h"
#include "generic/trc/table_index.h"

namespace generic::trc {
namespace detail {

// The event types of `rows`, in row order.
template <class Row, std::size_t N, std::size_t... I>
constexpr auto types_of(const Row (&rows)[N], std::index_sequence<I...>) {
  return std::array{rows[I].type...};
}

// The indexes of a version's event table.
template <class V>
struct EventIndex {
  using Type = BasicEventType<V>;
  using Row = EventRow<V>;
  static constexpr const auto& kRows = V::Table::kRows;
  static constexpr std::size_t kCount = std::size(kRows);

  static constexpr auto kById = index_by_id<V::kIdSlots>(kRows, [](const Row& r) { return r.type.code(); });
  static constexpr auto kAll = types_of(kRows, std::make_index_sequence<kCount>());
  using ByName = NameLookup<kRows>;

  static const Row* row_of(Type t) {
    if (t.code() >= V::kIdSlots || kById[t.code()] == kNoRow) return nullptr;
    const Row& r = kRows[kById[t.code()]];
    return r.type == t ? &r : nullptr;
  }
};

}  // namespace detail

template <class V>
std::string_view BasicEventType<V>::name() const {
  const auto* r = detail::EventIndex<V>::row_of(*this);
  return r ? r->name : std::string_view();
}

template <class V>
std::string_view BasicEventType<V>::description() const {
  const auto* r = detail::EventIndex<V>::row_of(*this);
  return r ? r->description : std::string_view();
}

template <class V>
typename BasicEventType<V>::Level BasicEventType<V>::level() const {
  const auto* r = detail::EventIndex<V>::row_of(*this);
  return r ? r->level : Level::Info;
}

template <class V>
std::optional<BasicEventType<V>> BasicEventType<V>::from_code(uint16_t code) {
  using Index = detail::EventIndex<V>;
  if (code >= V::kIdSlots || Index::kById[code] == detail::kNoRow) return std::nullopt;
  return Index::kRows[Index::kById[code]].type;
}

template <class V>
std::optional<BasicEventType<V>> BasicEventType<V>::try_parse(std::string_view name) {
  using Index = detail::EventIndex<V>;
  const auto i = Index::ByName::find(name);
  if (!i) return std::nullopt;
  return Index::kRows[*i].type;
}

template <class V>
std::span<const BasicEventType<V>> BasicEventType<V>::all() {
  return detail::EventIndex<V>::kAll;
}

template <class V>
void BasicEventType<V>::diag(DiagWriter& w) const {
  const std::string_view n = name();
  const auto dot = n.find('.');
  w.capitalized(n.substr(0, dot)).open_tuple("").item().capitalized(n.substr(dot + 1)).close();
}

template <class V>
void BasicEventType<V>::diag_event(DiagWriter& w) const {
  const std::string_view n = name();
  w.capitalized(n.substr(n.find('.') + 1));
}

}  // namespace generic::trc
