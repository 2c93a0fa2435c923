// Conversions of outside client failures of the version 0.16 store (MySQL,
// PostgreSQL, S3) into telemetry errors, at the point where they enter the
// server code. None fails; each result holds at most four pairs.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "generic/trc/client_error.h"
#include "v016/trc/error.h"

namespace v016::trc {

using generic::trc::ClientError;
using generic::trc::ServerReport;

// The error's text, then for each cause, nearest first, ": " and the cause's
// text; a cause whose text is empty, or that the text so far already ends
// with, adds nothing.
std::string format_error_chain(std::string_view text, std::span<const std::string> causes);

// "store.mysql-error" with reason = the client error's text.
Error mysql_error_into_trc(ClientError error);

// "store.postgresql-error" with reason = the text with its causes (as
// format_error_chain); then, only when the nearest cause is a server report:
// code = its SQLSTATE, details = its detail (when sent), causedBy = its hint
// (when sent).
Error postgres_error_into_trc(ClientError error);

// "store.s3-error" with reason = the text, then ": " and the text of every
// cause, nearest first, none skipped (an empty or repeated text included).
Error s3_error_into_trc(ClientError error);

}  // namespace v016::trc
