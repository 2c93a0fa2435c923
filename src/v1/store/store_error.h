// Errors of the version 1 store: the telemetry error value, and the few
// context builders that the store code attaches over and over.
#pragma once

#include <cstdint>
#include <expected>

#include "v1/store/bytes.h"
#include "v1/trc/error.h"

namespace v1::store {

using Error = v1::trc::Error;
template <class T>
using Result = std::expected<T, Error>;

// Context values the store attaches: owned copies of bytes, numbers, texts.
inline trc::Value bytes_value(ByteView b) { return trc::Value::from_bytes(b); }
inline Error&& with_key(Error&& e, ByteView key) {
  return std::move(e).ctx(trc::Key::Key, bytes_value(key));
}
inline Error&& with_value(Error&& e, ByteView value) {
  return std::move(e).ctx(trc::Key::Value, bytes_value(value));
}
inline Error&& with_id(Error&& e, uint64_t id) { return std::move(e).ctx(trc::Key::Id, trc::Value::uint(id)); }

// "store.assert-value-failed" without context.
inline Error assert_value_failed() { return Error(trc::StoreEvent::AssertValueFailed); }

// "store.unexpected-error" with details then causedBy (the write planning's
// "Merge or assert key was not read" and "Unexpected pipelined response").
Error unexpected_error(std::string_view details, std::string_view location);

// "limit.quota": limit, size (negative as 0), then accountId and objectType
// unless `no_account`; objectType only for a quota kind below 19 (65535 = none).
Error quota_exceeded(int64_t checked, int64_t limit, bool no_account, uint16_t quota_kind,
                     uint32_t account_id);

// The name of a StorageQuota ordinal ("maxEmails" ... "maxDiskQuota"), or
// empty for a number outside 0..18.
std::string_view storage_quota_name(uint16_t kind);

}  // namespace v1::store
