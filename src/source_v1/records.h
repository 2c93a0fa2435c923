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
// Mailboxes are decoded here; the other collections are not yet available.
#pragma once

#include <cstdint>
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

// The role of a mailbox's flags word (its low four bits), none for 0 and
// 12 to 15.
std::optional<std::string_view> mailbox_role(uint16_t flags);

struct RecordPage {
  model::ObjectBatch batch;
  std::vector<model::ReportItem> items;
  // The last primary record's document id, decoded or not.
  std::optional<uint32_t> next;
};

// Account error "invalid v1 data: {text}".
model::Error invalid_data(std::string_view text);

// Decodes the primary records in order. thread, pushSubscription and
// principal fail with "invalid v1 data: collection {name} has no records".
model::Result<RecordPage> decode_records(uint32_t account_id, model::Collection collection,
                                         const std::vector<RecordInput>& primary,
                                         const std::vector<RecordInput>& secondary);

}  // namespace source_v1::records
