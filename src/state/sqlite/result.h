// The result type of the state database code and the early-return helpers
// that keep the statement code flat.
#pragma once

#include <expected>

#include "state/state_error.h"

namespace state::sqlite {

template <class T>
using Result = std::expected<T, StateError>;

}  // namespace state::sqlite

#define TW_STATE_CONCAT_INNER(a, b) a##b
#define TW_STATE_CONCAT(a, b) TW_STATE_CONCAT_INNER(a, b)

// TW_STATE_TRY(auto x, expr): evaluates `expr` (a Result); returns its error
// from the enclosing function, or declares `x` from its value.
#define TW_STATE_TRY(decl, expr)                                              \
  auto TW_STATE_CONCAT(tw_state_r_, __LINE__) = (expr);                       \
  if (!TW_STATE_CONCAT(tw_state_r_, __LINE__))                                \
    return std::unexpected(std::move(TW_STATE_CONCAT(tw_state_r_, __LINE__).error())); \
  decl = std::move(*TW_STATE_CONCAT(tw_state_r_, __LINE__))

// TW_STATE_CHECK(expr): evaluates `expr` (a Result<void> or any Result) and
// returns its error from the enclosing function.
#define TW_STATE_CHECK(expr)                                                  \
  do {                                                                        \
    auto tw_state_c_ = (expr);                                                \
    if (!tw_state_c_) return std::unexpected(std::move(tw_state_c_.error())); \
  } while (0)
