// What is at the configured location of a version 1 target, looked at
// without changing it: nothing yet, a store the version 1 layout explains
// completely (then reduced to its stage), or something it does not explain.
//
// Allowed table names: one lower-case letter 'a' to 'z' (a subspace table)
// or one of the five search tables "s_email", "s_cal", "s_card", "s_file",
// "s_trace". The SQLite listing includes every kind of schema object (index,
// view, trigger) but SQLite's own. The PostgreSQL listing names the
// relations of the schemas on the search path (those outside the current
// schema qualified with theirs) with their relation kind; any kind but a
// plain table is foreign: "it holds the table {name} (relation kind {kind})".
//
// Only the SQLite and PostgreSQL back ends exist so far: the other kinds
// fail in the store builder, and the precheck with them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/result.h"
#include "target_v1/claim.h"
#include "target_v1/store_stage.h"
#include "v1/registry/schema/data_store.h"

namespace target_v1::precheck {

struct Precheck {
  enum class Kind : uint8_t { Absent, Foreign, V1 };
  Kind kind = Kind::Absent;
  std::string reason;             // Foreign: "it holds the table accounts" ...
  store_stage::StoreStage stage;  // V1

  static Precheck absent() { return {Kind::Absent, {}, {}}; }
  static Precheck foreign(std::string reason) { return {Kind::Foreign, std::move(reason), {}}; }
  static Precheck v1(store_stage::StoreStage stage) { return {Kind::V1, {}, stage}; }
  friend bool operator==(const Precheck&, const Precheck&) = default;
};

// Whether `name` is a subspace or search table name.
bool allowed_table_name(std::string_view name);

// Classifies what `definition` (its paths already mapped) points at, through
// a read-only store handle dropped at the end; writes nothing. Every failure
// is fatal: "cannot check that the v1 target is a new empty store, refusing
// to open it: {cause}".
model::Result<Precheck> classify_store(const v1::registry::schema::DataStore& definition);

// Before an SQLite target with a hot journal or an unmerged log is opened
// for writing: reads the claim through a connection that cannot change the
// file, and only for this state directory's own database, or one holding
// nothing but empty version 1 tables, lets a read-write connection recover
// it under a short exclusive lock (proving no other process uses it).
// Nothing to do without a "-wal" or "-journal" beside the database.
// `configured_path` is shown in messages; the work uses its real path.
model::Result<void> sqlite_claim_preread(const std::string& configured_path, const claim::Identity& id);

}  // namespace target_v1::precheck
