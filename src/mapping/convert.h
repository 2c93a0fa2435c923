// The conversion of a whole set of settings objects of one source registry
// into the objects of the target registry, in one pass:
//
//   1 global questions (forward)        7 target check
//   2 coordinator and in-memory store   8 unique keys
//   3 singleton completion (forward)    9 enterprise features on open source
//   4 facts about the whole source      10 tenants and owners
//   5 each object converted             11 write order and cycles
//   6 moves into singletons             12 the outcome
//
// It never fails: every problem is an issue, a drop or a question.
#pragma once

#include <vector>

#include "mapping/records.h"

namespace mapping {

Outcome convert_objects(const ConvertContext& context, std::vector<SourceObject> inputs);

// The facts gathered from all inputs before any object is converted.
ConversionFacts gather_facts(const std::vector<SourceObject>& inputs, bool reverse);

}  // namespace mapping
