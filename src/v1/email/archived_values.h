// Mailboxes, identities and Sieve scripts as the store keeps them: a
// zero-copy archive (out-of-line bytes first, the root last; integers
// little-endian and unaligned; strings and list slots as in
// v1/types/archived_string.h and metadata_archive.h) inside a value block:
//
//   stored := archive check:u32be 0xA0 | zstd-frame 0xA8
//
//   mailbox  (39) := name:string parent_id:u32 has_number:u8 number:u32 u32
//                    u32_list:slot access:slot (account_id:u32 rights:u64) u16
//                    out of line: name, the u32 list, the access entries
//   identity (50) := name:string email:string has_reply_to:u8 reply_to:slot
//                    has_bcc:u8 bcc:slot text_signature:string html_signature:string
//                    address (17) := has_name:u8 name:string email:string
//                    out of line: name, email, each list (its entries'
//                    strings, then the entries), the two signatures
//   submission (63) := ids:u32[2] id:u32 time:u64 has_number:u8 number:u64
//                    undo_status:u8 sender:address recipients:slot delivery:slot
//                    address (17)   := email:string has_parameters:u8 parameters:slot
//                    parameter (17) := name:string has_value:u8 value:string
//                    delivery (18)  := recipient:string reply:string delivered:u8 displayed:u8
//                    out of line, depth first in field order: the sender's
//                    strings and parameters, each recipient's, the recipients,
//                    each delivery's strings, the deliveries
//   sieve    (99) := name:string blob_hash:32 size:u32 has_record:u8
//                    (has:u8 u64) (has:u8 u64) (has:u8 string){3} bytes:slot u8
//                    out of line: name, the three texts, the byte list
//
// Mailboxes are never compressed; identities and submissions are when the
// archive is longer than 63 bytes (dictionary slot 0); Sieve scripts always
// try (slot 4). A
// frame is kept only when shorter than the archive.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "v1/store/bytes.h"
#include "v1/store/store_error.h"
#include "v1/store/write_batch.h"

namespace v1::email {

struct MailboxValue {
  struct Access {
    uint32_t account_id = 0;
    uint64_t rights = 0;
  };
  std::string name;
  uint32_t parent_id = 0;  // 0 for a top-level mailbox
  std::optional<uint32_t> number;
  uint32_t value = 0;
  std::vector<uint32_t> list;
  std::vector<Access> access;
  uint16_t flags = 0;
};

struct IdentityValue {
  struct Address {
    std::optional<std::string> name;
    std::string email;
  };
  std::string name;
  std::string email;
  std::optional<std::vector<Address>> reply_to;
  std::optional<std::vector<Address>> bcc;
  std::string text_signature;
  std::string html_signature;
};

struct SubmissionValue {
  struct Address {
    std::string email;
    // (name, optional value), in order.
    std::optional<std::vector<std::pair<std::string, std::optional<std::string>>>> parameters;
  };
  struct Delivery {
    std::string recipient;
    std::string reply;
    uint8_t delivered = 0;
    uint8_t displayed = 0;
  };
  std::array<uint32_t, 3> ids{};
  uint64_t time = 0;
  std::optional<uint64_t> number;
  uint8_t undo_status = 0;  // 0 pending, 1 final, 2 canceled
  Address sender;
  std::vector<Address> recipients;
  std::vector<Delivery> delivery;
};

struct SieveScriptValue {
  struct Record {
    std::optional<uint64_t> first, second;
    std::optional<std::string> texts[3];
  };
  std::string name;
  std::array<uint8_t, 32> blob_hash{};
  uint32_t size = 0;
  std::optional<Record> record;
  std::vector<uint8_t> bytes;
  uint8_t last = 0;
};

inline constexpr std::size_t kMailboxRoot = 39;
inline constexpr std::size_t kIdentityRoot = 50;
inline constexpr std::size_t kSieveScriptRoot = 99;
inline constexpr std::size_t kSubmissionRoot = 63;

// The archives alone; they fail with the archive writer's message.
std::expected<v1::store::Bytes, std::string> archive_value(const MailboxValue& v);
std::expected<v1::store::Bytes, std::string> archive_value(const IdentityValue& v);
std::expected<v1::store::Bytes, std::string> archive_value(const SieveScriptValue& v);
std::expected<v1::store::Bytes, std::string> archive_value(const SubmissionValue& v);

// Stores the value under property field 50 of the batch's current document
// and records its check value as the batch's last one. Fails with
// "store.deserialize-error" when the archive cannot be written and
// "store.unexpected-error" when compression fails; the batch is then unchanged.
v1::store::Result<void> serialize(const MailboxValue& v, v1::store::WriteBatch& batch);
v1::store::Result<void> serialize(const IdentityValue& v, v1::store::WriteBatch& batch);
v1::store::Result<void> serialize(const SieveScriptValue& v, v1::store::WriteBatch& batch);
v1::store::Result<void> serialize(const SubmissionValue& v, v1::store::WriteBatch& batch);

}  // namespace v1::email
