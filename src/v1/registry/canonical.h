// The canonical form of a version 1 settings record, and the blob a record
// refers to. Both read the record's JSON into the typed object of its kind,
// named bare or with "x:" before the kind name.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>

#include <string>
#include <string_view>

#include "generic/registry/canonical_error.h"
#include "platform/json/json.h"
#include "v1/registry/object.h"

namespace v1::registry::json {

using generic::registry::CanonicalError;

// A settings record as both registries list it: the kind name (bare or with
// "x:"), the id when it has one, and the JSON value.
struct Record {
  std::string kind;
  std::optional<std::uint64_t> id;
  platform::json::Json body;
};

// The account errors of version 1 data that cannot be read or has no
// version 0.16 counterpart:
//   "invalid v1 data: {detail}"
//   "invalid v1 data: email {id} has truncated headers"
//   "invalid v1 data: vCard could not be written"
//   "invalid v1 data: unknown time zone id {id}"
//   "no v0.16 equivalent: {feature}"
CanonicalError invalid_v1_data(std::string_view detail);
CanonicalError email_truncated_headers(std::uint32_t document_id);
CanonicalError vcard_not_written();
CanonicalError unknown_time_zone_id(std::uint16_t id);
CanonicalError no_v016_equivalent(std::string_view feature);

// The kind a record's name names: one leading "x:" dropped, the rest an
// exact kind name.
std::optional<ObjectType> resolve_kind(std::string_view name);

// Reads the record's value into the typed object and writes it back: the
// name becomes "x:" and the kind name, the id stays (a task with a derived id
// takes that id), the value is the kind writer's JSON. Failures: "unknown v1
// registry object <name>" (fatal), "invalid v1 data: <designation>: not a
// valid v1 object: <reader message>" (account error).
std::expected<Record, CanonicalError> canonicalize_object(Record record);

// The hash of the blob that an ArchivedItem or SpamTrainingSample record
// (kind name and JSON value) names in its `blobId`; nothing for every other
// record, for a name that is no kind and for a value that does not read.
std::optional<std::array<std::uint8_t, 32>> object_blob_hash(std::string_view kind, const platform::json::Json& value);

}  // namespace v1::registry::json
