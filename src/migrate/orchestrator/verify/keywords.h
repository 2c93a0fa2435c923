// E-mail keywords as verification compares them: by the canonical names the
// comparison rules give them, so that letter case, the two written forms of
// a system keyword ("\Seen", "$seen") and the attachment flags the server
// derives make no difference.
#pragma once

#include <string>
#include <vector>

#include "model/comparison_rules.h"

namespace migrate::orchestrator::verify {

// The canonical names (ComparisonRules::keyword_name), sorted by byte order
// without repeats; keywords without one are left out.
std::vector<std::string> keyword_names(const model::ComparisonRules& rules, const std::vector<std::string>& keywords);

// Appends " (keywords only in the source: ...; only in the target: ...)"
// when the two keyword name lists differ: at most five quoted names per
// side (each cut to 64 characters with "..."), " and {n} more" for the rest,
// "none" for an empty side. Appends nothing when they are equal.
void keyword_difference_detail(const model::ComparisonRules& rules, const std::vector<std::string>& source, const std::vector<std::string>& target,
                               std::string& out);

}  // namespace migrate::orchestrator::verify
