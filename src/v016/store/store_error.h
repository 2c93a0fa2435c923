// Constructors of the store's errors. Every failure of the store is a
// v016::trc::Error: an event of the store category and an ordered list of
// context pairs (details, reason, causedBy, key, value, code).
//
// The client conversions and the error chain text are the telemetry
// component's; they are re-exported here under the store's names.
#pragma once

#include <string>
#include <string_view>

#include "generic/trc/location.h"
#include "v016/store/bytes.h"
#include "v016/trc/store_errors.h"

namespace v016::store {

using v016::trc::ClientError;
using v016::trc::format_error_chain;
using v016::trc::mysql_error_into_trc;
using v016::trc::postgres_error_into_trc;
using v016::trc::ServerReport;

// A new error of `event` with an empty context list.
inline Error store_error(v016::trc::StoreEvent event) { return Error(event); }

// The error chain text of a client error: its text, then its causes.
std::string format_error_chain(const ClientError& error);

// "store.filesystem-error" with reason = the input/output error's text.
Error filesystem_error_into_trc(std::string io_text);

// "server.thread-error" with reason "channel closed": a worker job that
// ended without handing back its result.
Error channel_closed();

// Appends causedBy = `location` to the error of a failed result; a success
// passes unchanged. REQUIRES: `location` is a fixed text.
template <class T>
Result<T> caused_by(Result<T> r, std::string_view location) {
  if (!r) return std::unexpected(std::move(r.error()).caused_by(location));
  return r;
}

}  // namespace v016::store
