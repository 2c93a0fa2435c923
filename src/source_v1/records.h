// The record decoder of the v1 source: stored values of one collection of
// an account become the objects of a page. A record that cannot be read is
// skipped with a report item ("cannot read the v1 object: {message}",
// category skipped, severity error) when its error is of class account or
// batch-too-large; a transient or fatal error fails the whole page.
//
// Every record is opened the same way: the value block is unpacked, a
// payload with a check value is trusted (it only needs the root's length,
// else "store.data-corruption" "Archive size mismatch, ..."), one without is
// validated first ("store.deserialize-error" "Archive access failed"). The
// fields are then copied out; a reference leading outside the payload is
// "store.deserialize-error".
//
// Mailboxes, identities, e-mail submissions, Sieve scripts and e-mails are
// decoded here, calendars, address books, file nodes, calendar events and
// event notifications in records_groupware.h; contact cards are not yet
// available. An e-mail is read from two values:
// its message data (the record) and its metadata row (the second value,
// read ahead or tested for).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/collection.h"
#include "model/object_batch.h"
#include "model/records/v1/mail.h"
#include "model/report_item.h"
#include "model/result.h"
#include "v1/store/bytes.h"
#include "v1/store/store.h"

namespace source_v1::records {

struct RecordInput {
  uint32_t document_id = 0;
  v1::store::Bytes value;
};

using IdentityAddress = model::records::EmailAddress;
using EnvelopeAddress = model::records::SubmissionAddress;
using model::records::v1::MailboxRecord;
using model::records::v1::IdentityRecord;
using model::records::v1::DeliveryEntry;
using model::records::v1::EmailSubmissionRecord;
using model::records::v1::VacationResponse;
using model::records::v1::SieveScriptRecord;
using model::records::v1::EmailRecord;

// The keyword names of an e-mail: the well-known set without the two
// attachment bits (15, 17) and bits 29 to 31, from the highest bit down,
// then the custom keywords in order.
std::vector<std::string> keyword_names(uint32_t word, const std::vector<std::string>& custom);

// Second values read ahead, by document id.
using SecondaryValues = std::map<uint32_t, v1::store::Bytes>;

struct RecordContext {
  const v1::store::Store* store = nullptr;
  uint32_t account_id = 0;
  model::Collection collection = model::Collection::Email;
  SecondaryValues secondary;
};

// The document's second value, taken out of the map; without one, none when
// the document's record (property field 50) is gone (skip it) and the
// account error "invalid v1 data: {collection} {id} has no content" when it
// exists. A failed existence test keeps its store error's class.
model::Result<std::optional<v1::store::Bytes>> take_second_value(RecordContext& context, uint32_t document_id);

// The role of a mailbox's flags word (its low four bits), none for 0 and
// 12 to 15.
std::optional<std::string_view> mailbox_role(uint16_t flags);

struct RecordPage {
  model::ObjectBatch batch;
  std::vector<model::ReportItem> items;
  // The last primary record's document id, decoded or not.
  std::optional<uint32_t> next;
};

// The report item of a record that is skipped because of `error`: "cannot
// read the v1 object: {message}", category skipped, severity error.
model::ReportItem skipped_record_item(model::Collection collection, uint32_t document_id, const model::Error& error);

// Account error "invalid v1 data: {text}".
model::Error invalid_data(std::string_view text);

// Decodes the primary records in order. thread, pushSubscription and
// principal fail with "invalid v1 data: collection {name} has no records".
// `secondary` holds the second values read ahead; `store` answers the
// existence test of an e-mail without one (without a store such a page
// fails).
model::Result<RecordPage> decode_records(uint32_t account_id, model::Collection collection,
                                         const std::vector<RecordInput>& primary,
                                         const std::vector<RecordInput>& secondary,
                                         const v1::store::Store* store = nullptr);

}  // namespace source_v1::records
