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
#include "model/report_item.h"
#include "model/result.h"
#include "v1/store/bytes.h"
#include "v1/store/store.h"

namespace source_v1::records {

struct RecordInput {
  uint32_t document_id = 0;
  v1::store::Bytes value;
};

// A decoded mailbox (the SourceObject's value).
struct MailboxRecord {
  uint32_t document_id = 0;
  std::string name;
  std::optional<uint32_t> parent;
  std::optional<uint32_t> sort_order;
  uint32_t uid_validity = 0;
  std::vector<uint32_t> subscribers;
  std::vector<std::pair<uint64_t, uint32_t>> acls;  // (rights, account id)
  std::optional<std::string_view> role;
  friend bool operator==(const MailboxRecord&, const MailboxRecord&) = default;
};

// An address of an identity's reply-to or bcc list.
struct IdentityAddress {
  std::optional<std::string> name;
  std::string email;
  friend bool operator==(const IdentityAddress&, const IdentityAddress&) = default;
};

struct IdentityRecord {
  uint32_t document_id = 0;
  std::string name;
  std::string email;
  std::optional<std::vector<IdentityAddress>> reply_to;
  std::optional<std::vector<IdentityAddress>> bcc;
  std::string text_signature;
  std::string html_signature;
  friend bool operator==(const IdentityRecord&, const IdentityRecord&) = default;
};

// A submission's envelope address with its optional (name, value) parameters.
struct EnvelopeAddress {
  std::string email;
  std::optional<std::vector<std::pair<std::string, std::optional<std::string>>>> parameters;
  friend bool operator==(const EnvelopeAddress&, const EnvelopeAddress&) = default;
};

struct DeliveryEntry {
  std::string recipient;
  std::string reply;
  uint8_t delivered = 0;
  uint8_t displayed = 0;
  friend bool operator==(const DeliveryEntry&, const DeliveryEntry&) = default;
};

// Every stored field is carried unchanged.
struct EmailSubmissionRecord {
  uint32_t document_id = 0;
  std::array<uint32_t, 3> ids{};
  uint64_t time = 0;
  std::optional<uint64_t> number;
  uint8_t undo_status = 0;
  EnvelopeAddress sender;
  std::vector<EnvelopeAddress> recipients;
  std::vector<DeliveryEntry> delivery;
  friend bool operator==(const EmailSubmissionRecord&, const EmailSubmissionRecord&) = default;
};

struct VacationResponse {
  std::optional<uint64_t> from_time;
  std::optional<uint64_t> to_time;
  std::optional<std::string> subject;
  std::optional<std::string> text_body;
  std::optional<std::string> html_body;
  friend bool operator==(const VacationResponse&, const VacationResponse&) = default;
};

// The stored byte list after the vacation response is not carried.
struct SieveScriptRecord {
  uint32_t document_id = 0;
  std::string name;
  std::array<uint8_t, 32> blob_hash{};
  uint32_t size = 0;
  std::optional<VacationResponse> vacation;
  friend bool operator==(const SieveScriptRecord&, const SieveScriptRecord&) = default;
};

struct EmailRecord {
  uint32_t document_id = 0;
  std::vector<std::string> keywords;
  std::vector<std::pair<uint32_t, uint32_t>> mailboxes;  // (mailbox id, UID)
  std::string headers;  // the leading raw header bytes
  uint64_t change_id = 0;
  uint64_t received_at = 0;
  std::array<uint8_t, 32> blob_hash{};
  uint32_t thread_id = 0;
  uint32_t header_offset = 0;
  uint32_t size = 0;
  friend bool operator==(const EmailRecord&, const EmailRecord&) = default;
};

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
