// Compile-time indexes over the constant vocabulary tables (event types,
// metrics, context keys) of both server versions: a slot per id giving the
// row, and the rows sorted by name for exact-match lookups. A row is either
// a name (std::string_view) or a struct with a `name` member.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>

namespace generic::trc::detail {

inline constexpr int16_t kNoRow = -1;

// The name of a row.
template <class Row>
constexpr std::string_view row_name(const Row& row) {
  if constexpr (std::is_convertible_v<const Row&, std::string_view>) {
    return row;
  } else {
    return row.name;
  }
}

// For each id below Slots, the position of its row, or kNoRow.
template <std::size_t Slots, class Row, std::size_t N, class IdOf>
constexpr std::array<int16_t, Slots> index_by_id(const Row (&rows)[N], IdOf id_of) {
  std::array<int16_t, Slots> index{};
  index.fill(kNoRow);
  for (std::size_t i = 0; i < N; ++i) index[id_of(rows[i])] = static_cast<int16_t>(i);
  return index;
}

// Row positions in byte order of their names.
template <class Row, std::size_t N>
constexpr std::array<uint16_t, N> index_by_name(const Row (&rows)[N]) {
  std::array<uint16_t, N> index{};
  for (std::size_t i = 0; i < N; ++i) index[i] = static_cast<uint16_t>(i);
  std::sort(index.begin(), index.end(), [&](uint16_t a, uint16_t b) { return row_name(rows[a]) < row_name(rows[b]); });
  return index;
}

struct NameLengths {
  std::size_t shortest;
  std::size_t longest;
};

// The lengths of the shortest and the longest name. REQUIRES: N > 0.
template <class Row, std::size_t N>
constexpr NameLengths name_lengths(const Row (&rows)[N]) {
  NameLengths lengths{row_name(rows[0]).size(), row_name(rows[0]).size()};
  for (const Row& row : rows) {
    lengths.shortest = std::min(lengths.shortest, row_name(row).size());
    lengths.longest = std::max(lengths.longest, row_name(row).size());
  }
  return lengths;
}

// Exact-match lookup by name (byte for byte) over the table `Rows`.
// REQUIRES: `Rows` is a non-empty constant array of static storage.
template <const auto& Rows>
class NameLookup {
 public:
  // The position of the row named `name`, or none.
  static std::optional<std::size_t> find(std::string_view name) {
    // A text of no name's length is turned away unsearched.
    if (name.size() < kLengths.shortest || name.size() > kLengths.longest) return std::nullopt;
    const auto it = std::lower_bound(kByName.begin(), kByName.end(), name,
                                     [](uint16_t i, std::string_view n) { return row_name(Rows[i]) < n; });
    if (it == kByName.end() || row_name(Rows[*it]) != name) return std::nullopt;
    return *it;
  }

 private:
  static constexpr auto kByName = index_by_name(Rows);
  static constexpr NameLengths kLengths = name_lengths(Rows);
};

// The names of an enumeration numbered 0, 1, ...: Names[i] is the name of
// the value i (the context keys).
template <class Enum, const auto& Names>
struct EnumNames {
  // The name of `value`; empty for a number without one.
  static std::string_view name(Enum value) {
    const auto i = static_cast<std::size_t>(value);
    return i < std::size(Names) ? Names[i] : std::string_view();
  }
  // The value whose name equals `name` byte for byte.
  static std::optional<Enum> parse(std::string_view name) {
    const auto i = NameLookup<Names>::find(name);
    if (!i) return std::nullopt;
    return static_cast<Enum>(*i);
  }
};

}  // namespace generic::trc::detail
