// Writing converted settings objects into the version 1 target's registry.
//
// Each object is parsed from its JSON form and written through the
// registry's own write path (which checks it, keeps its index entries and
// commits it); an object that came with an id keeps that id, one without
// is the kind's singleton. Objects that cannot be written become report
// items and the others are still written; only store errors fail the call.
// After the objects, the id counter of every kind whose ids are handed out
// from a counter (Account, Domain, Tenant, ...) is raised above the highest
// id written, so objects created later never reuse one.
#pragma once

#include <cstdint>
#include <vector>

#include "model/report_item.h"
#include "model/result.h"
#include "model/source_types.h"
#include "v1/store/registry/registry.h"
#include "v1/store/store.h"

namespace target_v1::registry_io {

// The disposition of a written object's report item: retry after the
// deletes of the run, invalid object, or refused for another reason.
inline constexpr uint8_t kRetryAfterDeletes = 0;
inline constexpr uint8_t kInvalidObject = 1;
inline constexpr uint8_t kRefused = 2;

// Writes `objects` in order; returns one report item per object that was
// not written.
model::Result<std::vector<model::ReportItem>> write_objects(const v1::store::Registry& registry,
                                                            const std::vector<model::RegistryObject>& objects);

// Reads the registry id counter of `kind` and raises it in `batch` to at
// least `wanted` (at most the largest signed 64-bit value); returns the
// value read. A counter never goes down.
model::Result<int64_t> read_id_counter(const v1::store::Store& store, v1::store::WriteBatch& batch, uint16_t kind,
                                       uint64_t wanted);

// Raises the id counter of each named kind (with or without "x:") to at
// least its value (at most the largest signed 64-bit value) in one batch and
// commits it; a kind named twice is raised to the larger value. A name of no
// kind is the fatal "unknown v1 registry object {name}" before anything is
// written.
model::Result<void> raise_id_counters(const v1::store::Store& store, const std::vector<model::RegistryCounter>& counters);

// Deletes the objects through the registry's delete, which removes each
// record with its index entries and commits it. An object that is absent,
// or a singleton (which the registry never deletes), counts as done. An
// object still linked to only by objects later in `refs` is deleted after
// them. Any other refusal ends the call with the fatal "cannot delete
// {kind}/{id}: {reason}" ("{kind}" alone without id); objects deleted before
// stay deleted, and a repeated call finds them absent. Stored external
// reports, archived items and training samples fail "not yet available":
// their own entries are not written by this target either.
model::Result<void> delete_objects(const v1::store::Registry& registry, const std::vector<model::RegistryRef>& refs);

// Commits `batch`; a batch with nothing in it does not touch the store.
model::Result<void> commit(const v1::store::Store& store, v1::store::WriteBatch& batch);

}  // namespace target_v1::registry_io
