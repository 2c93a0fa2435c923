// The account pointer values of the version 1 target: the active Sieve
// script, default calendar and address book, identity addresses,
// participant identities and push subscriptions, all principal properties
// of the account's document 0 in collection 7, written in one batch.
//
//   field 49, 47, 48  u32be        field 110  u64be
//   field 45          stored participant identity archive (below)
//   field 44          stored push subscription archive (push_subscriptions.h)
//   (account 4294967295, collection 7, document = account id) index field 44,
//   empty key: the target-wide list of accounts with push subscriptions
//
// Participant identity archive (pointer_archive.h rules):
//   Identity := 21 bytes: id:u32 has_optional:u8 optional:text(8) (zero when
//               absent) text:text(8)
//   root     := 36 bytes: identities:list<Identity> text:text(8) number:u32
//               00{8} empty list (offset -28, count 0)
// Order: per identity its optional text's and its text's out-of-line bytes,
// the identity records, the set's text bytes, the root.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "model/account_pointers.h"
#include "model/records/common.h"
#include "model/records/v016/push_subscription.h"
#include "model/report_item.h"
#include "model/result.h"
#include "v1/store/store.h"
#include "v1/store/write_batch.h"

namespace target_v1::pointers {

inline constexpr uint8_t kPushSubscriptionsField = 44;
inline constexpr uint8_t kParticipantIdentitiesField = 45;
inline constexpr uint8_t kDefaultCalendarField = 47;
inline constexpr uint8_t kDefaultAddressBookField = 48;
inline constexpr uint8_t kActiveScriptField = 49;
inline constexpr uint8_t kIdentityAddressesField = 110;
// The reserved account whose collection 7 holds the push index.
inline constexpr uint32_t kPushIndexAccount = 4294967295;

// Nothing when not carried, a clear when none, else a set of 4 bytes
// big-endian, of `field` of the selected document.
void set_u32_property(v1::store::WriteBatch& batch, uint8_t field, const model::Carried<uint32_t>& value);

// The archive of a participant identity set (layout above).
v1::store::Result<std::vector<uint8_t>> archive_participant_identities(
    const model::records::ParticipantIdentities& identities);

// Stores every carried pointer of `account_id` in one committed batch and
// gives the warnings of the push subscription conversion. The fields hold
// what the version 0.16 source puts there: participant identities as a
// model::records::ParticipantIdentities, push subscriptions as a
// std::vector<model::records::v016::PushSubscription>.
model::Result<std::vector<model::ReportItem>> write_pointers(const v1::store::Store& store,
                                                             const model::AccountPointers& pointers,
                                                             uint32_t account_id);

}  // namespace target_v1::pointers
