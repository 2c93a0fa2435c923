// The version 1 libraries' readings that verification compares objects by
// (model/comparison_rules.h): calendar data and cards as the version 1
// parser reads them, so that two stores that write the same data
// differently (line folding, a card's version) agree, and e-mail keywords by
// their version 1 canonical names, so that letter case and the two written
// forms of a system keyword ("\Seen", "$seen") make no difference.
#pragma once

#include <memory>

#include "model/comparison_rules.h"

namespace source_v1 {

// The one shared instance; it holds no state.
std::shared_ptr<const model::ComparisonRules> comparison_rules();

}  // namespace source_v1
