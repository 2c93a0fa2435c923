// PgResult: the rows of one PostgreSQL statement's answer (text format);
// PgRow: a view of one of its rows.
//
// REQUIRES: a PgRow does not outlive the PgResult it came from.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

struct pg_result;

namespace platform::sql {

class PgRow;

class PgResult {
 public:
  struct Clearer {
    void operator()(pg_result* r) const;
  };
  explicit PgResult(std::unique_ptr<pg_result, Clearer> result) : result_(std::move(result)) {}

  int rows() const;
  int columns() const;
  // REQUIRES: 0 <= index < rows().
  PgRow row(int index) const;
  // The number of rows the statement changed ("DELETE 3" gives 3).
  uint64_t affected_rows() const;

 private:
  std::unique_ptr<pg_result, Clearer> result_;
};

class PgRow {
 public:
  int columns() const;
  // The type of a column (the server's type oid).
  uint32_t type(int column) const;
  // The column's text, or nullopt for NULL. REQUIRES: 0 <= column < columns().
  std::optional<std::string_view> text(int column) const;

 private:
  friend class PgResult;
  PgRow(const pg_result* result, int index) : result_(result), index_(index) {}
  const pg_result* result_;
  int index_;
};

}  // namespace platform::sql
