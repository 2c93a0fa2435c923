// Conversions of outside client failures of the version 1 store into
// telemetry errors, at the point where they enter the server code. Each keeps
// the client's own text (without its causes) as `reason`; none fails.
#pragma once

#include <string>
#include <string_view>

#include "v1/trc/client_error.h"
#include "v1/trc/error.h"

namespace v1::trc {

// "store.mysql-error" with reason = the error's text. Serves client errors
// of any kind and failed conversions of a result column (whose text names
// the value that did not convert).
Error mysql_error_into_trc(ClientError error);

// "store.sqlite-error" with reason = the SQLite layer's error text (such as
// its type-mismatch text for a value column that holds no integer).
Error sqlite_error_into_trc(std::string text);

// "registry.local-write-error" with causedBy = `location` (the local registry
// writer's place), then reason = the I/O error's text.
// REQUIRES: `location` is a fixed text (TW_TRC_LOCATION).
Error local_write_error(std::string io_text, std::string_view location);

}  // namespace v1::trc
