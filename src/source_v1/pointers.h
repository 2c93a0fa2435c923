// The account pointers of a v1 store: principal properties of document 0 of
// collection 7 of the account.
//
//   49 active script, 47 default calendar, 48 default address book
//                          u32 big-endian, exactly 4 bytes
//   110 identity addresses u64 big-endian, exactly 8 bytes
//   45 participant identities, 44 push subscriptions   archived values
//
// Participant identities (root 36 bytes): identities 0 (list of 21-byte
// records: number u32 0, optional text tag 4 and text 5, text 13), text 8,
// number 16, a u64 at 20 and a list at 28 of 9-byte (u64, kind <= 2)
// entries; the last two are checked, not carried.
//
// Push subscriptions (root 8 bytes): a list of 70-byte records: id 0, texts
// 4 and 12, number 20, text 28, flag byte 36, data type bits 37, key pair
// tag 45 with byte strings 46 and 54, e-mail push settings 62 (21-byte
// records: account id 0, property items 4 (11 bytes: tag <= 26, header form
// <= 6, header name text 2, "all" flag 10), key items 12 (12 bytes: kind
// <= 4; a kind 0 key's tag <= 24), urgency 20 (<= 3)).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/account_pointers.h"
#include "model/records/common.h"
#include "model/records/v1/push_subscription.h"
#include "model/result.h"
#include "v1/store/bytes.h"
#include "v1/store/store.h"

namespace source_v1::pointers {

using model::records::ParticipantIdentities;
using model::records::v1::EmailPushSetting;
using model::records::v1::PushSubscription;

// The names of the data types of a bit set (bit 0 "Email" ... 22
// "CalendarAlert"), sorted by their bytes.
std::vector<std::string> push_data_type_names(uint64_t bits);

// Decodes a stored property 45 or 44 value (unpacked; validated when it has
// no check value). Store errors: "store.data-corruption" for a value too
// short for its root, "store.deserialize-error" for one that does not check.
v1::store::Result<ParticipantIdentities> decode_participant_identities(v1::store::ByteView stored);
v1::store::Result<std::vector<PushSubscription>> decode_push_subscriptions(v1::store::ByteView stored);

// The six pointers, each clear (absent) or set, read one after the other.
// The two archived ones travel as ParticipantIdentities and
// std::vector<PushSubscription>. Any failure ends the call.
model::Result<model::AccountPointers> read_account_pointers(const v1::store::Store& store, uint32_t account_id);

}  // namespace source_v1::pointers
