// The result type of the state database code; TW_TRY and TW_CHECK
// (platform/try.h) keep the statement code flat.
#pragma once

#include <expected>

#include "platform/try.h"
#include "state/state_error.h"

namespace state::sqlite {

template <class T>
using Result = std::expected<T, StateError>;

}  // namespace state::sqlite
