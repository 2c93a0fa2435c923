// A message of the SMTP delivery queue and its stored payload: a relative
// pointer archive (little-endian, unaligned, root record last) kept as one
// stored value block under the queue message key of its id.
//
//   string  := offset:i32le length:u32le        bytes out of line, even when short
//   list    := offset:i32le count:u32le         elements follow at a fixed stride
//   option  := tag:u8 (0 absent | 1 present) field
//   message := created:u64 blob_hash:32 return_path:string recipients:list<recipient 71>
//              ip_tag:u8 ip:16 (tag 0: 4 bytes IPv4, tag 1: 16 bytes IPv6)
//              port:u16 flags:u64 env_id:option<string> priority:i16 size:u64
//              quota:list<quota 25> extra_events:list<u32>                     (118 bytes)
//   recipient := address:string retry_due:u64 retry_count:u32 notify_due:u64 notify_count:u32
//              expiry_tag:u8 expiry:8 (0: ttl u64, 1: attempts u32) queue_name:8
//              status_tag:u8 status:i32 (0 Scheduled, 1 Completed -> response,
//              2 TemporaryFailure, 3 PermanentFailure -> error)
//              flags:u64 orcpt:option<string>                                  (71 bytes)
//   response, error := the records of recipient_error.h (21 and 17 bytes)
//   quota   := tag:u8 payload:24   0 size, 1 count: key:16le value:u64;
//              2: bytes:list<u8> value:u64; 3: value:u32; 4: offset:i32 -> 48 bytes
//
// Every out-of-line object lies before the record that refers to it, the
// objects of one record in field order (list elements in order), children
// before their parent, none overlapping. `extra_events` holds the ids of the
// tenants the message concerns.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "v1/smtp/queue/due.h"
#include "v1/smtp/queue/recipient_error.h"
#include "v1/trc/error.h"

namespace v1::smtp::queue {

inline constexpr std::size_t kMessageRootSize = 118;
inline constexpr std::size_t kRecipientSize = 71;
inline constexpr std::size_t kQuotaEntrySize = 25;

using DeliveryError = RecipientError;

struct RecipientStatus {
  enum class Kind : uint8_t { Scheduled = 0, Completed = 1, TemporaryFailure = 2, PermanentFailure = 3 };
  Kind kind = Kind::Scheduled;
  Response response;    // Completed
  DeliveryError error;  // TemporaryFailure, PermanentFailure
  friend bool operator==(const RecipientStatus&, const RecipientStatus&);
};

struct QueueExpiry {
  bool attempts = false;  // false: a time to live counted from the creation time
  uint64_t value = 0;     // attempts: a 32-bit count
  friend bool operator==(const QueueExpiry&, const QueueExpiry&) = default;
};

struct QueuedRecipient {
  std::string address;
  uint64_t retry_due = 0;
  uint32_t retry_count = 0;
  uint64_t notify_due = 0;
  uint32_t notify_count = 0;
  QueueExpiry expires;
  QueueName queue_name{};
  RecipientStatus status;
  uint64_t flags = 0;
  std::optional<std::string> orcpt;
  friend bool operator==(const QueuedRecipient&, const QueuedRecipient&) = default;
};

struct QuotaEntry {
  enum class Kind : uint8_t { Size = 0, Count = 1, Bytes = 2, Value = 3, Blob = 4 };
  Kind kind = Kind::Size;
  std::array<uint8_t, 16> key{};  // Size, Count: the 128-bit key, little-endian
  uint64_t value = 0;             // Size, Count, Bytes: the u64; Value: the u32
  std::vector<uint8_t> bytes;     // Bytes
  std::array<uint8_t, 48> blob{};  // Blob: a blob hash (32 bytes) and its size (u64le at 32), then 8 bytes
  friend bool operator==(const QuotaEntry&, const QuotaEntry&) = default;

  // The counter key a Size or Count entry charges: byte 9 (size) or 8
  // (count), then the key big-endian.
  std::array<uint8_t, 17> counter_key() const;
  // Blob: the hash and the size of the referenced blob.
  std::array<uint8_t, 32> blob_hash() const;
  uint64_t blob_size() const;
};

struct IpAddress {
  bool v6 = false;
  std::array<uint8_t, 16> bytes{};  // IPv4: the first 4
  friend bool operator==(const IpAddress&, const IpAddress&) = default;
};

struct QueuedMessage {
  uint64_t created = 0;
  std::array<uint8_t, 32> blob_hash{};
  std::string return_path;
  std::vector<QueuedRecipient> recipients;
  IpAddress received_from_ip;
  uint16_t received_via_port = 0;
  uint64_t flags = 0;
  std::optional<std::string> env_id;
  int16_t priority = 0;
  uint64_t size = 0;
  std::vector<QuotaEntry> quota_entries;
  std::vector<uint32_t> extra_events;
  friend bool operator==(const QueuedMessage&, const QueuedMessage&) = default;

  // Reads a payload unpacked from a stored block; `checked` tells that the
  // block carried a check value, which its unpacking verified. A checked
  // payload is read after a size test ("store.data-corruption", "Archive size
  // mismatch, ..."); an unchecked one is validated first. Either way a
  // pointer or length that leaves the payload fails with
  // "store.deserialize-error", "Archive access failed".
  static std::expected<QueuedMessage, trc::Error> from_archive(std::span<const uint8_t> payload, bool checked);

  // The archive payload; fails when an offset or length does not fit its
  // 32-bit field.
  std::expected<std::vector<uint8_t>, std::string> to_archive() const;

  // What the due-time computation reads of the recipients.
  std::vector<RecipientDue> recipient_dues() const;
};

// The structural check of a payload without a check value: nothing when it
// holds, else the reason.
std::optional<std::string> check_message_archive(std::span<const uint8_t> payload);

}  // namespace v1::smtp::queue
