// The parts of the registry descriptors that both versions' schemas share:
// enumeration tables, the ops tables through which the engines reach
// optional values and sequences, the validation rules of a field, and the
// flag of date-times that default to the time of reading. Each version's
// descriptor.h adds its own type codes, field, structure, union and kind
// descriptors around them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "generic/registry/types/values.h"

namespace generic::registry::desc {

// Values by stored number; an empty name marks an unassigned number, which
// reads as `unassigned_reads_as` (or is corrupt when that is -1).
struct EnumDesc {
  std::string_view name;
  std::span<const std::string_view> values;
  int unassigned_reads_as = -1;
  // Read from JSON as a text parsed into a value: a value of another JSON
  // type expects "a string" rather than a variant identifier.
  bool read_as_text = false;

  // The number of `name`, or -1.
  int find(std::string_view name) const {
    if (name.empty()) return -1;
    for (std::size_t i = 0; i < values.size(); ++i)
      if (values[i] == name) return static_cast<int>(i);
    return -1;
  }
};

struct OptionalOps {
  bool (*has)(const void*);
  void* (*get)(void*);
  void* (*emplace)(void*);
  void (*reset)(void*);
};

// Sequences: `at` gives the element (List, Set) or the pair/item holder;
// `key` and `value` give the item number or map key and the element.
struct SeqOps {
  std::size_t (*size)(const void*);
  void* (*append)(void*);
  void (*reserve)(void*, std::size_t);
  void (*erase)(void*, std::size_t);
  void* (*key)(void*, std::size_t);
  void* (*value)(void*, std::size_t);
  void (*clear)(void*);
  // Items only: orders the elements by item number; of equal numbers the
  // element appended last stays.
  void (*normalize)(void*) = nullptr;
};

// Field flag: a date-time field whose default is the time of reading.
inline constexpr std::uint8_t kFieldDefaultNow = 4;  // date-time default: the time of reading

// Validation rules of one field, checked in this order.
struct Checks {
  bool required = false;      // texts not empty, ids not unset (each element of a collection)
  std::uint32_t min_len = 0;  // collections: at least this many elements
  bool not_max = false;       // ids and date-times: the all-ones value is invalid
  bool not_any_ipv4 = false;  // networks: the IPv4 address 0.0.0.0 is invalid
  std::optional<std::int64_t> min_value;  // numbers; durations in milliseconds
  std::optional<std::int64_t> max_value;
  std::uint32_t min_millis = 0;  // durations: Invalid (the milliseconds) and MinValue below it
  std::uint32_t max_len = 0;     // texts: MaxLength above this many bytes; 0 for none
  bool unless_empty = false;     // structures: not checked while every text and collection is empty
  std::uint32_t max_count = 0;   // collections: MaxLength above this many elements; 0 for none
};

// Ops tables for the container types the generator uses.
template <class T>
inline constexpr OptionalOps optional_ops{
    [](const void* p) { return static_cast<const std::optional<T>*>(p)->has_value(); },
    [](void* p) -> void* { return &**static_cast<std::optional<T>*>(p); },
    [](void* p) -> void* { return &static_cast<std::optional<T>*>(p)->emplace(); },
    [](void* p) { static_cast<std::optional<T>*>(p)->reset(); },
};

template <class T>
inline constexpr SeqOps vector_ops{
    [](const void* p) { return static_cast<const std::vector<T>*>(p)->size(); },
    [](void* p) -> void* { return &static_cast<std::vector<T>*>(p)->emplace_back(); },
    [](void* p, std::size_t n) { static_cast<std::vector<T>*>(p)->reserve(n); },
    [](void* p, std::size_t i) {
      auto* v = static_cast<std::vector<T>*>(p);
      v->erase(v->begin() + static_cast<std::ptrdiff_t>(i));
    },
    nullptr,
    [](void* p, std::size_t i) -> void* { return &(*static_cast<std::vector<T>*>(p))[i]; },
    [](void* p) { static_cast<std::vector<T>*>(p)->clear(); },
};

template <class T>
inline constexpr SeqOps items_ops{
    [](const void* p) { return static_cast<const std::vector<types::Item<T>>*>(p)->size(); },
    [](void* p) -> void* { return &static_cast<std::vector<types::Item<T>>*>(p)->emplace_back(); },
    [](void* p, std::size_t n) { static_cast<std::vector<types::Item<T>>*>(p)->reserve(n); },
    [](void* p, std::size_t i) {
      auto* v = static_cast<std::vector<types::Item<T>>*>(p);
      v->erase(v->begin() + static_cast<std::ptrdiff_t>(i));
    },
    [](void* p, std::size_t i) -> void* {
      return &(*static_cast<std::vector<types::Item<T>>*>(p))[i].number;
    },
    [](void* p, std::size_t i) -> void* {
      return &(*static_cast<std::vector<types::Item<T>>*>(p))[i].value;
    },
    [](void* p) { static_cast<std::vector<types::Item<T>>*>(p)->clear(); },
    [](void* p) {
      auto& v = *static_cast<std::vector<types::Item<T>>*>(p);
      std::stable_sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.number < b.number; });
      std::vector<types::Item<T>> out;
      out.reserve(v.size());
      for (auto& item : v) {
        if (!out.empty() && out.back().number == item.number) out.back() = std::move(item);
        else out.push_back(std::move(item));
      }
      v = std::move(out);
    },
};

template <class K, class V>
inline constexpr SeqOps map_ops{
    [](const void* p) { return static_cast<const std::vector<std::pair<K, V>>*>(p)->size(); },
    [](void* p) -> void* { return &static_cast<std::vector<std::pair<K, V>>*>(p)->emplace_back(); },
    [](void* p, std::size_t n) { static_cast<std::vector<std::pair<K, V>>*>(p)->reserve(n); },
    [](void* p, std::size_t i) {
      auto* v = static_cast<std::vector<std::pair<K, V>>*>(p);
      v->erase(v->begin() + static_cast<std::ptrdiff_t>(i));
    },
    [](void* p, std::size_t i) -> void* {
      return &(*static_cast<std::vector<std::pair<K, V>>*>(p))[i].first;
    },
    [](void* p, std::size_t i) -> void* {
      return &(*static_cast<std::vector<std::pair<K, V>>*>(p))[i].second;
    },
    [](void* p) { static_cast<std::vector<std::pair<K, V>>*>(p)->clear(); },
};

}  // namespace generic::registry::desc
