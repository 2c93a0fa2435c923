// Entry weights of the version 0.16 principal caches: each approximates the
// bytes an entry occupies; the caches are bounded by the sum. The weights
// read only the parts of the records given here; the caches add
// kEntryOverhead to every entry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace v016::common::cache {

inline constexpr std::uint64_t kEntryOverhead = 4;

// The parts of a principal record (by account identifier) that weigh.
struct AccountWeightParts {
  std::string text;
  std::vector<std::pair<std::string, std::uint64_t>> pairs;
  std::optional<std::string> optional_text;
  std::optional<std::vector<std::string>> optional_list;
};

// The shared detail record of the second cache: the sizes of the two
// sub-lists of each element of its list, and the size of its further list.
struct DetailWeightParts {
  std::vector<std::pair<std::size_t, std::size_t>> element_sub_lists;
  std::size_t further = 0;
};

struct SecondWeightParts {
  std::vector<std::string> texts;
  std::optional<std::string> optional_text;
  std::optional<DetailWeightParts> detail;
};

// 128 + text + (24 + text) per pair + optional text + (16 + text) per
// optional list entry.
std::uint64_t weight(const AccountWeightParts& r);

// 64 + (16 + text) per text + optional text + for a detail record 56 and 40
// per element of its sub-lists and of its further list.
std::uint64_t weight(const SecondWeightParts& r);

}  // namespace v016::common::cache
