// The rows of one PostgreSQL statement's answer (text format), and a view
// of one of its rows. A Row refers to its QueryResult, which must outlive it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "v1/trc/client_error.h"

struct pg_result;

namespace v1::store::postgres {

class Row;

class QueryResult {
 public:
  struct Clearer {
    void operator()(pg_result* r) const;
  };
  explicit QueryResult(std::unique_ptr<pg_result, Clearer> result) : result_(std::move(result)) {}

  int rows() const;
  int columns() const;
  // REQUIRES: 0 <= index < rows().
  Row row(int index) const;
  // The number of rows the statement changed ("DELETE 3" gives 3).
  uint64_t affected_rows() const;

  // The error a failed statement's answer carries.
  static trc::ClientError error_of(const pg_result* result, std::string_view fallback);

 private:
  friend class Row;
  std::unique_ptr<pg_result, Clearer> result_;
};

class Row {
 public:
  int columns() const;
  // The type of a column (the server's type oid).
  uint32_t type(int column) const;
  // The column's text, or nullopt for NULL. REQUIRES: 0 <= column < columns().
  std::optional<std::string_view> text(int column) const;

 private:
  friend class QueryResult;
  Row(const pg_result* result, int index) : result_(result), index_(index) {}
  const pg_result* result_;
  int index_;
};

}  // namespace v1::store::postgres
