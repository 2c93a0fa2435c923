// The match type of a matching test and the relational operator of :value
// and :count. Their numbers are stored in compiled programs.
#pragma once

#include <cstdint>

namespace v1::sieve {

enum class MatchKind : std::uint8_t { Is = 0, Contains, Matches, Regex, Value, Count, List };
enum class RelationalMatch : std::uint8_t { Gt = 0, Ge, Lt, Le, Eq, Ne };

struct MatchType {
  MatchKind kind = MatchKind::Is;
  std::uint64_t match_variables = 0;  // Matches and Regex: bit n for match variable n
  RelationalMatch relational = RelationalMatch::Gt;  // Value and Count

  bool sets_match_variables() const { return kind == MatchKind::Matches || kind == MatchKind::Regex; }
  friend bool operator==(const MatchType&, const MatchType&) = default;
};

}  // namespace v1::sieve
