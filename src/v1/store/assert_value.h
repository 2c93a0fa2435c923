// AssertValue: a write batch's condition on the current value of a key (the
// shared ValueCondition under this store's name).
#pragma once

#include "generic/store/value_condition.h"

namespace v1::store {

using AssertValue = generic::store::ValueCondition;

}  // namespace v1::store
