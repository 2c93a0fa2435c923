// Mail message records (collection 0): each message is read from two
// values, its message data (field 50) and its metadata (field 71).
//
//   message data root (24/4) :=
//     mailboxes:list<(mailbox:u32, uid:u32)> 0   keywords:list<Keyword 12> 8
//     thread:u32 16   size:u32 20
//   Keyword (12)  := tag:u8 0 (1..29 known, 0 other: boxed text at 4)
//   metadata root (72/8) :=
//     contents:list<32> 0   received:u64 8 (top bit not part of the time)
//     blob hash:32 bytes 16   header offset H:u32 48   boxed text 52
//     raw headers:byte list 60   padding 68
//
// The change id is the version number of the message data's trailer when it
// carried one (and 0 otherwise).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/blob.h"
#include "model/records/v016/mail.h"
#include "model/report_item.h"
#include "model/result.h"
#include "source_v016/records.h"
#include "v016/store/archive.h"
#include "v016/store/store.h"

namespace source_v016::records {

using model::records::v016::Email;

// The message held by its two unpacked values.
model::Result<Email> decode_email(const v016::store::Archive& data, const v016::store::Archive& metadata,
                                  uint32_t document_id);

// Decodes a batch of messages: pairs each field-50 value with its metadata
// (both lists in ascending document order), reading field 71 of a message
// the metadata list lacks from `store` and, when it is missing there too,
// testing whether the message still exists (a removed message is skipped
// without a report item; one still there is reported as having no
// metadata).
model::Result<model::ReadObjects> decode_emails(const v016::store::Store& store, uint32_t account_id,
                                                std::vector<ReadResult> values, std::vector<ReadResult> metadata);

}  // namespace source_v016::records
