// The settings copy pass: brings the source's settings objects through the
// settings conversion into the target and keeps the state database's
// record of them in step. It is incremental: per object it remembers a hash
// of the source object and of the converted object and writes only what
// changed, what failed before and what an interrupted run may have left
// half written; it removes what left the source under the mass-removal
// guard. Written once over model::Source and model::Target.
//
// Objects that refer to a blob are not written here: they are returned for
// write_blob_objects, which first makes sure their blobs exist.
#pragma once

#include <stop_token>

#include "migrate/orchestrator/settings_copy/blob_objects.h"
#include "migrate/orchestrator/run_error.h"

namespace migrate::orchestrator {
class Context;
}  // namespace migrate::orchestrator

namespace migrate::orchestrator::settings_copy {

// `account_removal_held`: the pass driver's guard has just refused to wipe
// missing accounts. Needs the run's engine handle to be a
// settings converter (settings_converter.h).
std::expected<BlobObjects, RunError> copy_settings(Context& ctx, bool account_removal_held, std::stop_token st = {});

}  // namespace migrate::orchestrator::settings_copy
