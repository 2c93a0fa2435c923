// The canonical form of a version 1 settings record, and the blob a record
// refers to. Both read the record's JSON into the typed object of its kind,
// named bare or with "x:" before the kind name.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>

#include "model/error.h"
#include "model/source_types.h"
#include "v1/registry/object.h"

namespace v1::registry::json {

// The kind a record's name names: one leading "x:" dropped, the rest an
// exact kind name.
std::optional<ObjectType> resolve_kind(std::string_view name);

// Reads the record's value into the typed object and writes it back: the
// name becomes "x:" and the kind name, the id stays (a task with a derived id
// takes that id), the value is the kind writer's JSON. Failures: "unknown v1
// registry object <name>" (fatal), "invalid v1 data: <designation>: not a
// valid v1 object: <reader message>" (account error).
std::expected<model::RegistryObject, model::Error> canonicalize_object(model::RegistryObject record);

// The hash of the blob that an ArchivedItem or SpamTrainingSample record
// names in its `blobId`; nothing for every other record, for a name that is
// no kind and for a value that does not read.
std::optional<std::array<std::uint8_t, 32>> object_blob_hash(const model::RegistryObject& record);

}  // namespace v1::registry::json
