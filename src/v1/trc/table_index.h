// Compile-time indexes over the vocabulary tables: a slot per id giving the
// row, and the rows sorted by name for exact-match lookups.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace v1::trc::detail {

inline constexpr int16_t kNoRow = -1;

// For each id below Slots, the position of its row, or kNoRow.
template <std::size_t Slots, class Row, std::size_t N, class IdOf>
constexpr std::array<int16_t, Slots> index_by_id(const Row (&rows)[N], IdOf id_of) {
  std::array<int16_t, Slots> index{};
  index.fill(kNoRow);
  for (std::size_t i = 0; i < N; ++i) index[id_of(rows[i])] = static_cast<int16_t>(i);
  return index;
}

// Row positions in byte order of their names.
template <class Row, std::size_t N, class NameOf>
constexpr std::array<uint16_t, N> index_by_name(const Row (&rows)[N], NameOf name_of) {
  std::array<uint16_t, N> index{};
  for (std::size_t i = 0; i < N; ++i) index[i] = static_cast<uint16_t>(i);
  std::sort(index.begin(), index.end(),
            [&](uint16_t a, uint16_t b) { return name_of(rows[a]) < name_of(rows[b]); });
  return index;
}

// The row whose name equals `name` byte for byte, or null.
template <class Row, std::size_t N, class NameOf>
constexpr const Row* find_by_name(const Row (&rows)[N], const std::array<uint16_t, N>& index,
                                  std::string_view name, NameOf name_of) {
  const auto it = std::lower_bound(index.begin(), index.end(), name,
                                   [&](uint16_t i, std::string_view n) { return name_of(rows[i]) < n; });
  if (it == index.end() || name_of(rows[*it]) != name) return nullptr;
  return &rows[*it];
}

}  // namespace v1::trc::detail
