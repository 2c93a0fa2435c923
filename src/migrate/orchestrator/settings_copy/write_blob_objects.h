// The writing of the settings objects that refer to a blob (ArchivedItem,
// SpamTrainingSample): an object is written only once its blob is known to
// exist in the target's blob store, copied from the source when the run
// copies blobs, else asked of the shared store. An object whose blob is
// missing is reported and not written; the others are written, read back and
// recorded like the settings copy's own objects.
#pragma once

#include <stop_token>
#include <vector>

#include "migrate/orchestrator/settings_copy/blob_objects.h"
#include "migrate/orchestrator/run_error.h"
#include "model/blob.h"
#include "model/report_item.h"

namespace migrate::orchestrator {
class Context;
}  // namespace migrate::orchestrator

namespace migrate::orchestrator::settings_copy {

// Writes `objects` and records them; every handed-over key leaves
// registry_pending when it succeeds. Nothing at all for an empty list.
std::expected<void, RunError> write_blob_objects(Context& ctx, BlobObjects objects, std::stop_token st = {});

// Takes the objects whose blob is missing off `objects`, each with the item
// "blob {hash} is missing in the source; the object was not copied" and its
// key in `failed`.
std::expected<void, RunError> check_blob_references(Context& ctx, std::vector<model::RegistryObject>& objects,
                                                    KeySet& failed, std::vector<model::ReportItem>& items,
                                                    std::stop_token st = {});

// The hashes (ascending, without repeats) the target's blob store lacks,
// tested one by one in chunks of the batch size under the retry policy.
std::expected<std::vector<model::BlobHash>, RunError> find_missing_blobs(Context& ctx,
                                                                        const std::vector<model::BlobHash>& hashes,
                                                                        std::stop_token st = {});

}  // namespace migrate::orchestrator::settings_copy
