// Early return on an error value: the one propagation helper of the project.
//
//   TW_TRY(auto x, read());   // declares x from read()'s value, or returns
//                             // read()'s error from the enclosing function
//   TW_TRY(x, read());        // assigns to an existing x
//   TW_CHECK(write());        // returns write()'s error, ignores its value
//
// `expr` is a std::expected<T, E>; the enclosing function returns
// std::expected<U, E> (or a type an std::unexpected<E> converts to).
// TW_TRY expands to several statements: use it at block level, never as the
// body of an unbraced if or loop.
#pragma once

#include <expected>
#include <utility>

#define TW_TRY_CONCAT_INNER(a, b) a##b
#define TW_TRY_CONCAT(a, b) TW_TRY_CONCAT_INNER(a, b)
#define TW_TRY_TEMP TW_TRY_CONCAT(tw_try_result_, __LINE__)

#define TW_TRY(decl, expr)                                   \
  auto TW_TRY_TEMP = (expr);                                 \
  if (!TW_TRY_TEMP) return std::unexpected(std::move(TW_TRY_TEMP.error())); \
  decl = std::move(*TW_TRY_TEMP)

#define TW_CHECK(expr)                                                    \
  do {                                                                    \
    auto tw_check_result_ = (expr);                                       \
    if (!tw_check_result_) return std::unexpected(std::move(tw_check_result_.error())); \
  } while (0)
