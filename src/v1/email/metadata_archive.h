// The archived (zero-copy) form of MessageMetadata, read in place.
//
//   archive  := messages parts headers part_ids addresses text_refs params
//               [text bytes, when longer than 8] root
//   root     := blob_hash:32 raw_header_size:u32 preview:textref
//               messages:slot parts:slot headers:slot part_ids:slot
//               addresses:slot text_refs:slot params:slot text:string     (106 bytes)
//   slot     := offset:i32 count:u32      offset from the slot's own position
//   string   := bytes{n} 0xFF{8-n}                                         n <= 8
//             | len:u32 (n & 0x3F | 0x80 | (n >> 6) << 8) offset:i32       n > 8,
//               offset from the string field's own position
//   textref  := offset:u32 length:u16     length 0xFFFF = absent
//   range    := start:u32 count:u16
//   message  := parts:range root_part:u32 parent_part:u32 text_body:range
//               html_body:range attachments:range date_present:u8
//               date:(year:u16 month day hour minute second zone_hours zone_minutes)
//               date_text:textref subject:textref
//               (from sender reply_to to cc bcc):(range last_start:u32)
//               in_reply_to:range message_id:range                          (126 bytes)
//   part     := offset_header:u32 offset_body:u32 offset_end:u32 message:u32
//               headers:range sub:range decoded_size:u32 lines:u32
//               content_type:textref content_subtype:textref content_params:range
//               disposition:textref disposition_subtype:textref disposition_params:range
//               content_id description transfer_encoding location md5:textref
//               language:range flags:u16                                     (110 bytes)
//   header   := id:u8 name_start:u32 value_start:u32 value_end:u32          (13 bytes)
//   address  := name:textref address:textref group:u16                      (14 bytes)
//   pair     := name:textref value:textref                                  (12 bytes)
//
// Every integer is little-endian and unaligned.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "v1/email/metadata.h"
#include "v1/store/bytes.h"

namespace v1::email {

inline constexpr std::size_t kRootSize = 106;
inline constexpr std::size_t kMessageSize = 126;
inline constexpr std::size_t kPartSize = 110;
inline constexpr std::size_t kHeaderSize = 13;
inline constexpr std::size_t kAddressSize = 14;
inline constexpr std::size_t kTextRefSize = 6;
inline constexpr std::size_t kPairSize = 12;

// Appends the archive of `m` to `out`; fails (with the archiver's message)
// when the pool has 2^30 bytes or more or an offset does not fit.
std::expected<void, std::string> archive_metadata(const MessageMetadata& m, v1::store::Bytes& out);

// The bytes a metadata archive of `m` takes, with `extra` bytes to spare.
std::size_t archive_capacity(const MessageMetadata& m, std::size_t extra);

// The archived root at the end of a buffer. REQUIRES: the buffer holds at
// least 106 bytes and outlives the view; list accessors read only what lies
// inside the buffer (an element beyond it reads as the default record).
class ArchivedMetadata {
 public:
  explicit ArchivedMetadata(v1::store::ByteView buffer) : buf_(buffer), root_(buffer.size() - kRootSize) {}

  std::array<uint8_t, 32> blob_hash() const;
  uint32_t raw_header_size() const;
  TextRef preview() const;
  std::size_t message_count() const { return list(0).count; }
  std::size_t part_count() const { return list(1).count; }
  std::size_t header_count() const { return list(2).count; }
  std::optional<MetadataMessage> message(std::size_t i) const;
  std::optional<MetadataPart> part(std::size_t i) const;
  std::optional<MetadataHeader> header(std::size_t i) const;
  // The text pool, or nothing when its field does not read.
  std::optional<std::string_view> text() const;
  // The text of a reference, or nothing when absent or outside the pool.
  std::optional<std::string_view> text_of(TextRef ref) const;

  // Copies the whole archive back into the native model.
  MessageMetadata to_native() const;

  // Checks the structure of an untrusted archive: the root, the seven lists
  // in slot order, the date flags and the text pool. The error is a reason.
  static std::expected<void, std::string> validate(v1::store::ByteView buffer);

 private:
  struct Slot {
    std::size_t pos;  // absolute start of the elements (may lie outside)
    std::size_t count;
    bool valid;
  };
  Slot list(int index) const;
  template <class T, class F>
  std::optional<T> element(int list_index, std::size_t size, std::size_t i, F&& read) const;

  v1::store::ByteView buf_;
  std::size_t root_;
};

}  // namespace v1::email
