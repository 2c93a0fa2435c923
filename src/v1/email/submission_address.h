// The envelope addresses of an archived e-mail submission (17 bytes):
//
//   address := email:string has_parameters:u8 parameters:list<pair>
//   pair    := name:string has_value:u8 value:string     (17 bytes)
//
// The list offset counts from its own field (byte 9 of the address); the
// pairs and out-of-line texts lie before the address.
#pragma once

#include <cstddef>
#include <optional>

#include "generic/store/archive_validator.h"
#include "v1/email/archived_values.h"
#include "v1/store/bytes.h"

namespace v1::email::submission {

using Address = SubmissionValue::Address;

inline constexpr std::size_t kArchivedAddressSize = 17;

// Validates the address at `pos` with the validator's state, claiming its
// parts; false when it is invalid (the validator then fails too).
bool check_archived_address(generic::store::ArchiveValidator& v, std::size_t pos);

// The address at `pos` of a checked buffer, every text copied; none when a
// reference leads outside the buffer.
std::optional<Address> address_from_archived(v1::store::ByteView buffer, std::size_t pos);

}  // namespace v1::email::submission
