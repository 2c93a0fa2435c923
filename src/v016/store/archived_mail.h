// The mail values a version 0.16 store keeps as archives under property 50
// of their document, and their encoders. Each encoder archives the value
// (ArchiveWriter) and packs it; Archive::serialize appends the result to a
// batch. The writer copies what it is given and checks nothing.
//
//   message data (24/4, 0xE0, version = change id) :=
//     mailboxes:list<(mailbox:u32, uid:u32)> 0   keywords:list<Keyword 12> 8
//     thread:u32 16   size:u32 20
//     regions: mailbox array, tag-0 keyword texts, keyword array, root
//   keyword list (8/4, 0xA0) := keywords:list<Keyword 12> 0
//   mailbox (44/4, 0xA0) :=
//     name:string 0   role:u8 8   parent:u32 12 (id + 1, 0 top level)
//     sort order:option<u32> 16 (value 20)   uid validity:u32 24
//     subscribers:list<u32> 28   acl:list<AclEntry 16> 36
//     regions: name, subscribers (4), acl (8), root (4)
//   AclEntry (16/8) := account:u32 0   rights:u64 8
//   identity (56/4, 0xA0) :=
//     name:string 0   email:string 8   reply-to:option<list<EmailAddress 20>>
//     16 (list 20)   bcc 28 (list 32)   text signature:string 40
//     html signature:string 48
//   EmailAddress (20/4) := name:option<string> 0 (string 4)   email:string 12
//   submission (80/8, 0xA0) :=
//     identity:u32 0   email:u32 4   thread:u32 8   send time:u64 16
//     number:option<u64> 24 (value 32)   undo status:u8 40
//     sender:Address 44   recipients:list<Address 20> 64
//     delivery:list<DeliveryStatus 20> 72
//   Address (20/4) := email:string 0   parameters:option<list<Parameter 20>> 8
//                     (list 12)
//   Parameter (20/4) := name:string 0   value:option<string> 8 (string 12)
//   DeliveryStatus (20/4) := recipient:string 0   reply:string 8
//                            delivered:u8 16   displayed:u8 17
//   sieve script (128/8, 0xA0) :=
//     name:string 0   blob hash:32 8   size:u32 40
//     vacation:option<Vacation> 48: from:option<u64> 56 (64)
//     to:option<u64> 72 (80)   subject:option<string> 88 (92)
//     text body:option<string> 100 (104)   html body:option<string> 112 (116)
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "v016/store/bytes.h"
#include "v016/types/keyword.h"

namespace v016::store {

struct AclEntry {
  uint32_t account_id = 0;
  uint64_t rights = 0;
  friend bool operator==(const AclEntry&, const AclEntry&) = default;
};

struct MessageData {
  // (mailbox id, UID), written in this order.
  std::vector<std::pair<uint32_t, uint32_t>> mailboxes;
  std::vector<v016::types::Keyword> keywords;
  uint32_t thread_id = 0;
  uint32_t size = 0;
};

struct Mailbox {
  static constexpr uint8_t kNoRole = 8;
  std::string name;
  uint8_t role = kNoRole;
  uint32_t parent = 0;  // the parent's id plus 1; 0 for a top-level mailbox
  std::optional<uint32_t> sort_order;
  uint32_t uid_validity = 0;
  std::vector<uint32_t> subscribers;
  std::vector<AclEntry> acl;
};

// The stored role tag of a role text, matched without regard to ASCII case;
// kNoRole for none and for a text that is not a role.
uint8_t mailbox_role_tag(std::optional<std::string_view> role);

struct EmailAddress {
  std::optional<std::string> name;
  std::string email;
};

struct Identity {
  std::string name;
  std::string email;
  std::optional<std::vector<EmailAddress>> reply_to;
  std::optional<std::vector<EmailAddress>> bcc;
  std::string text_signature;
  std::string html_signature;
};

struct SubmissionAddress {
  std::string email;
  std::optional<std::vector<std::pair<std::string, std::optional<std::string>>>> parameters;
};

struct DeliveryStatus {
  std::string recipient;
  std::string smtp_reply;
  uint8_t delivered = 0;  // 0 to 3
  bool displayed = false;
};

struct EmailSubmission {
  uint32_t identity_id = 0;
  uint32_t email_id = 0;
  uint32_t thread_id = 0;
  uint64_t send_time = 0;
  std::optional<uint64_t> number;
  uint8_t undo_status = 0;  // 0 to 2
  SubmissionAddress sender;
  std::vector<SubmissionAddress> recipients;
  std::vector<DeliveryStatus> delivery;
};

struct VacationResponse {
  std::optional<uint64_t> from_date;
  std::optional<uint64_t> to_date;
  std::optional<std::string> subject;
  std::optional<std::string> text_body;
  std::optional<std::string> html_body;
};

struct SieveScript {
  std::string name;
  std::array<uint8_t, 32> blob_hash{};
  uint32_t size = 0;  // of the script text at the start of the blob
  std::optional<VacationResponse> vacation;
};

// The stored bytes of each value (payload, check value, [version,] marker).
Result<Bytes> encode_message_data(const MessageData& value, uint64_t change_id);
Result<Bytes> encode_keyword_list(const std::vector<v016::types::Keyword>& keywords);
Result<Bytes> encode_mailbox(const Mailbox& value);
Result<Bytes> encode_identity(const Identity& value);
Result<Bytes> encode_email_submission(const EmailSubmission& value);
Result<Bytes> encode_sieve_script(const SieveScript& value);

}  // namespace v016::store
