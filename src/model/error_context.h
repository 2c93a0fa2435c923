// The errors of the adapters' and the orchestrator's own checks, with their
// fixed classes and wording: a target that cannot be opened or checked, a
// change-log row that does not fit, a source record or settings object that
// cannot be read. Numbers are written in decimal.
#pragma once

#include <cstdint>
#include <string_view>

#include "model/collection.h"
#include "model/error.h"

namespace model {

// Fatal: "cannot open the v1 target store: {cause}".
Error v1_target_open_error(std::string_view cause);
// Fatal: "cannot check that the v1 target is a new empty store, refusing to
// open it: {cause}".
Error v1_target_check_error(std::string_view cause);
// Fatal: "cannot open the v0.16 target store: {cause}".
Error v016_target_open_error(std::string_view cause);

// Account error of a forward change-log replay meeting a share-notification
// row (collection 9): "log collection 9 cannot be written as a change log row".
Error share_notification_log_row_error();
// Account error of a rollback replay: "vanished row {row} of collection {n}
// has the wrong shape".
Error vanished_row_shape_error(std::uint64_t row_id, std::uint8_t collection);
// "invalid v1 data: changelog row {row} of collection {n} for account {a}",
// the collection as its number (the collection copy from a v1 source).
Error v1_copy_log_row_error(std::uint64_t row_id, std::uint8_t collection, std::uint32_t account_id);
// "invalid v1 data: changelog row {row} of {name} for account {a}", the
// collection by its change-log name (reading a v1 source's change log).
Error v1_log_row_error(std::uint64_t row_id, std::uint8_t log_collection, std::uint32_t account_id);
// "invalid v1 data: collection {name} has no records", and the v0.16 form.
Error v1_no_records_error(Collection collection);
Error v016_no_records_error(Collection collection);
// "invalid v1 data: {kind}/{id}: {reader message}": a settings object, or a
// report ("tlsReport", "dmarcReport"), whose JSON form cannot be read.
Error v1_object_json_error(std::string_view kind, std::uint64_t id, std::string_view reader_message);

// The name of a version 1 change-log collection: 0 "Email" ... 9
// "ShareNotification", 251 to 254 the vanished-item collections
// ("VanishedEmail" ...); other numbers in decimal.
std::string_view v1_log_collection_name(std::uint8_t collection);

}  // namespace model
