// The index item sequences of the version 0.16 mail objects, from the value
// in memory and (the *_archived twins) from its stored payload. The builder
// pairs items by position, so the order below is part of the format.
//
//   message data   Value (property 91: now as U64, when a mailbox id is 1 or
//                  2; None otherwise), Quota (size), LogItem (0, thread id),
//                  LogContainerProperty (1, [thread id]),
//                  LogContainerProperty (0, the mailbox ids in order)
//   Sieve script   Index (13, name), Blob (hash), LogItem (7), Quota (size)
//   submission     Value (keyed property 49 + key number: the three ids,
//                  the optional number or 8 zero bytes, "p"/"f"/"c"),
//                  LogItem (6)
//   mailbox        LogContainer (0), Acl (the stored grants in order)
#pragma once

#include <array>
#include <cstdint>

#include "v016/common/storage/index/index_item.h"
#include "v016/store/archived_mail.h"
#include "v016/store/bytes.h"

namespace v016::email {

using MessageDataItems = std::array<v016::common::storage::index::IndexItem, 5>;
using SieveScriptItems = std::array<v016::common::storage::index::IndexItem, 4>;
using EmailSubmissionItems = std::array<v016::common::storage::index::IndexItem, 2>;
using MailboxItems = std::array<v016::common::storage::index::IndexItem, 2>;

// `now` is the time stamp of the Value item, in seconds since the epoch.
MessageDataItems message_data_index_items(const v016::store::MessageData& data, uint64_t now);
SieveScriptItems sieve_script_index_items(const v016::store::SieveScript& script);
EmailSubmissionItems email_submission_index_items(const v016::store::EmailSubmission& submission,
                                                  uint64_t key_number);

// The same from stored payloads (unpacked, root at the end). REQUIRES: the
// payload was accessed (validated or trusted) as the type's archive.
MessageDataItems message_data_index_items_archived(v016::store::ByteView payload, uint64_t now);
SieveScriptItems sieve_script_index_items_archived(v016::store::ByteView payload);
EmailSubmissionItems email_submission_index_items_archived(v016::store::ByteView payload);
MailboxItems mailbox_index_items_archived(v016::store::ByteView payload);

}  // namespace v016::email
