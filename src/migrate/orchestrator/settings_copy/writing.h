// Writing converted settings objects into the target and recording them in
// the state database, shared by the settings copy, its removals and the
// writing of objects with blob references. Each routine is written once over
// model::Target and serves both directions.
//
// The failed set holds the keys of the objects whose write failed in the
// current run; a pass shares one among these routines.
#pragma once

#include <map>
#include <stop_token>
#include <vector>

#include "migrate/orchestrator/settings_copy/registry_keys.h"
#include "migrate/orchestrator/run_error.h"
#include "model/report_item.h"
#include "model/source_types.h"
#include "state/registry.h"

namespace migrate::orchestrator {
class Context;
}  // namespace migrate::orchestrator

namespace migrate::orchestrator::settings_copy {

// Object key to the content hash of the value the target returned for it.
using StoredHashes = std::map<state::RegistryKey, state::ContentHash>;

ObjectKey key_of(const model::RegistryObject& object);
ObjectKey key_of(const state::RegistryKey& key);
state::RegistryKey state_key_of(const ObjectKey& key);
model::RegistryRef ref_of(const ObjectKey& key);

// A report item about a settings object: message, category, severity and
// the refusal (disposition 2: neither a unique-key conflict nor an invalid
// value).
model::ReportItem object_item(const ObjectKey& key, std::string message, model::ReportCategory category,
                              model::Severity severity);

// Writes one chunk through the target's registry write. A transient error
// is retried under the run's policy; a chunk the target finds too large is
// halved (the first half first), down to single objects, and a single
// object still too large gets a failed item of its own and joins `failed`;
// any other error ends the call. Answers the target's items in order.
std::expected<std::vector<model::ReportItem>, RunError> write_chunk(Context& ctx,
                                                                   const std::vector<model::RegistryObject>& chunk,
                                                                   KeySet& failed, std::stop_token st = {});

// Writes a group in chunks of the batch size, after dropping from `items`
// and `failed` what an earlier attempt of the run said about the group's
// keys; then the keys of its new error items join `failed` and its items
// are appended. A shutdown request seen before a chunk ends it as
// interrupted.
std::expected<void, RunError> write_group(Context& ctx, const std::vector<model::RegistryObject>& objects,
                                          KeySet& failed, std::vector<model::ReportItem>& items,
                                          std::stop_token st = {});

// Reads back the written objects not in `failed` (sorted by key) and hashes
// what the target returned; an object the target does not return gets the
// failed item "the target accepted the object but does not return it".
std::expected<StoredHashes, RunError> read_stored_hashes(Context& ctx, const std::vector<model::RegistryObject>& written,
                                                         const KeySet& failed, std::vector<model::ReportItem>& items,
                                                         std::stop_token st = {});

// Settles the rows: an ok row whose key has a stored hash and is not failed
// gets the hash (and counts as written), any other ok row turns to error;
// dropped and error rows pass unchanged. Upserted in chunks of the batch
// size (at least 1).
std::expected<void, RunError> record_objects(std::vector<state::RegistryUpsert> rows, Context& ctx,
                                             const StoredHashes& stored, const KeySet& failed,
                                             std::stop_token st = {});

}  // namespace migrate::orchestrator::settings_copy
