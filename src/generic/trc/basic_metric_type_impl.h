// Member definitions of BasicMetricType: the lookups over the version's
// metric table V::Table::kRows. Included only by the table file of each
// version, which instantiates them explicitly.
#pragma once

#include <array>
#include <utility>

#include "generic/trc/basic_metric_type.h"
#include "generic/trc/table_index.h"

namespace generic::trc {
namespace detail {

template <class T, std::size_t... I>
constexpr std::array<T, sizeof...(I)> metrics_of(std::index_sequence<I...>) {
  return {T(I)...};
}

// The indexes of a version's metric table.
template <class V>
struct MetricIndex {
  static constexpr const auto& kRows = V::Table::kRows;
  static_assert(std::size(kRows) == V::kCount);
  static constexpr auto kAll = metrics_of<BasicMetricType<V>>(std::make_index_sequence<V::kCount>());
  using ByName = NameLookup<kRows>;
};

}  // namespace detail

template <class V>
std::string_view BasicMetricType<V>::name() const {
  return index_ < kCount ? detail::MetricIndex<V>::kRows[index_].name : std::string_view();
}

template <class V>
std::optional<uint16_t> BasicMetricType<V>::event_type() const {
  const auto& rows = detail::MetricIndex<V>::kRows;
  if (index_ >= kCount || rows[index_].event < 0) return std::nullopt;
  return static_cast<uint16_t>(rows[index_].event);
}

template <class V>
std::optional<BasicMetricType<V>> BasicMetricType<V>::from_index(uint16_t index) {
  if (index >= kCount) return std::nullopt;
  return BasicMetricType(index);
}

template <class V>
std::optional<BasicMetricType<V>> BasicMetricType<V>::try_parse(std::string_view name) {
  const auto i = detail::MetricIndex<V>::ByName::find(name);
  if (!i) return std::nullopt;
  return BasicMetricType(static_cast<uint16_t>(*i));
}

template <class V>
std::span<const BasicMetricType<V>> BasicMetricType<V>::all() {
  return detail::MetricIndex<V>::kAll;
}

}  // namespace generic::trc
