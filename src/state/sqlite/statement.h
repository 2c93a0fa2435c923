// A prepared statement taken from a connection's cache (the shared
// platform::sql::SqliteStatement underneath): typed binding by parameter
// number, stepping, and typed column reads whose failures carry the state
// database's texts:
//
//   "invalid column index: {i}"
//   "invalid column type {Type} at index: {i}, name: {name}"
//   "conversion error from type {Type} at index: {i}, {message}"
//   "integer value {v} out of range at index: {i}, name: {name}"
//
// REQUIRES: the connection it came from outlives it; used by one thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/sql/sqlite_statement.h"
#include "platform/text/quote.h"
#include "state/enums.h"
#include "state/sqlite/result.h"

namespace state::sqlite {

class Connection;

// One parameter value: NULL, an integer, text or a blob.
struct Blob {
  std::span<const uint8_t> bytes;
};
using Param = std::variant<std::nullptr_t, int64_t, std::string_view, Blob>;

template <class T>
Param opt_param(const std::optional<T>& v) {
  if (!v) return nullptr;
  if constexpr (std::is_integral_v<T>) {
    return static_cast<int64_t>(*v);
  } else {
    return std::string_view(*v);
  }
}

class Statement {
 public:
  Statement(Statement&& other) noexcept = default;
  Statement& operator=(Statement&&) = delete;
  ~Statement() = default;

  // Binds ?1, ?2, ... in order.
  Result<void> bind_all(std::initializer_list<Param> params);
  Result<void> bind(int index, const Param& param);

  // Advances to the next row: true when a row is available, false when done.
  Result<bool> step();
  // Steps to the end, ignoring rows.
  Result<void> run();
  // Resets the statement (keeps bindings) so it can run again.
  void reset() { stmt_.reset(); }

  // Column reads of the current row.
  Result<int64_t> column_int64(int i) const;
  Result<std::optional<int64_t>> column_opt_int64(int i) const;
  Result<std::string> column_text(int i) const;
  Result<std::optional<std::string>> column_opt_text(int i) const;
  Result<std::vector<uint8_t>> column_blob(int i) const;
  Result<std::optional<std::vector<uint8_t>>> column_opt_blob(int i) const;

  // An integer column that must lie in [lo, hi] ("integer value ... out of range").
  Result<int64_t> column_int_in(int i, int64_t lo, int64_t hi) const;
  Result<std::optional<int64_t>> column_opt_int_in(int i, int64_t lo, int64_t hi) const;

  // A state enumeration stored by name. A name outside the list fails with
  // the conversion error carrying "invalid {Type} value {quoted text}"
  // (Severity: "invalid severity {quoted text}").
  template <class E>
  Result<E> column_enum(int i) const {
    TW_TRY(std::string text, column_text(i));
    if (auto e = from_stored_name<E>(text)) return *e;
    std::string message;
    if constexpr (std::is_same_v<E, Severity>) {
      message = "invalid severity " + platform::text::quoted(text);
    } else {
      message = "invalid " + std::string(EnumNames<E>::type_name) + " value " + platform::text::quoted(text);
    }
    return std::unexpected(conversion_error(i, message));
  }

  // The conversion error of column i with the given message.
  StateError conversion_error(int i, std::string_view message) const;

 private:
  friend class Connection;
  explicit Statement(platform::sql::SqliteStatement stmt) : stmt_(std::move(stmt)) {}

  Result<void> check_index(int i) const;
  StateError type_error(int i) const;
  StateError range_error(int i, int64_t v) const;

  platform::sql::SqliteStatement stmt_;
};

}  // namespace state::sqlite
