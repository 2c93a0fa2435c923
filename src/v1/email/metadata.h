// MessageMetadata: what the store keeps about the MIME structure of one
// message, so headers, addresses and parts are found without parsing again.
// Every text lives in one pool (`text`); records refer to it with TextRef and
// to runs of the flat lists with ListRange. Offsets are byte positions in the
// stored message (the caller's prefix, then the raw message). The archived
// layout is in metadata_archive.h.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "v1/email/mime.h"

namespace v1::email {

struct TextRef {
  static constexpr uint16_t kAbsent = 0xFFFF;
  uint32_t offset = 0;
  uint16_t length = kAbsent;
  bool present() const { return length != kAbsent; }
  friend bool operator==(const TextRef&, const TextRef&) = default;
};

struct ListRange {
  uint32_t start = 0;
  uint16_t count = 0;
  friend bool operator==(const ListRange&, const ListRange&) = default;
};

inline constexpr ListRange kNoIdList{0xFFFFFFFF, 0};
inline constexpr uint32_t kNoPart = 0xFFFFFFFF;

struct AddressField {
  ListRange range;
  uint32_t last_start = 0;  // relative to range.start: where the last header's addresses begin
  friend bool operator==(const AddressField&, const AddressField&) = default;
};

struct CompactDate {
  uint16_t year = 0;
  uint8_t month = 0, day = 0, hour = 0, minute = 0, second = 0, zone_hours = 0;
  uint8_t zone_minutes = 0;  // bits 0-6 minutes (127 at most), bit 7 west of Greenwich
  friend bool operator==(const CompactDate&, const CompactDate&) = default;
};

struct MetadataMessage {
  ListRange parts;
  uint32_t root_part = kNoPart;
  uint32_t parent_part = kNoPart;
  ListRange text_body, html_body, attachments;
  bool date_present = false;
  CompactDate date;
  TextRef date_text, subject;
  AddressField from, sender, reply_to, to, cc, bcc;
  ListRange in_reply_to = kNoIdList;
  ListRange message_id = kNoIdList;
};

struct MetadataPart {
  uint32_t offset_header = 0, offset_body = 0, offset_end = 0;
  uint32_t message = 0;
  ListRange headers;
  ListRange sub;
  uint32_t decoded_size = 0, lines = 0;
  TextRef content_type, content_subtype;
  ListRange content_params;
  TextRef disposition, disposition_subtype;
  ListRange disposition_params;
  TextRef content_id, description, transfer_encoding, location, md5;
  ListRange language = kNoIdList;
  uint16_t flags = 0;
};

// Bits of MetadataPart::flags besides the parser's status bits (0 to 2).
inline constexpr uint16_t kFlagUnknownEncoding = 0x0008;

struct MetadataHeader {
  uint8_t id = 0;  // header_name_id of the name
  uint32_t name_start = 0, value_start = 0, value_end = 0;
  friend bool operator==(const MetadataHeader&, const MetadataHeader&) = default;
};

struct MetadataAddress {
  TextRef name, address;
  uint16_t group = 0;  // a group's head: 0x8000 + its member count
};

struct TextPair {
  TextRef name, value;
};

struct MessageMetadata {
  std::array<uint8_t, 32> blob_hash{};
  uint32_t raw_header_size = 0;
  TextRef preview;
  std::vector<MetadataMessage> messages;
  std::vector<MetadataPart> parts;
  std::vector<MetadataHeader> headers;
  std::vector<uint32_t> part_ids;
  std::vector<MetadataAddress> addresses;
  std::vector<TextRef> text_refs;
  std::vector<TextPair> params;
  std::string text;

  // The text of a reference; empty when absent or outside the pool.
  std::string_view text_of(TextRef ref) const;

  // The bytes the caller puts in front of the raw message and their headers.
  struct Prefix {
    std::string_view bytes;
    std::span<const MetadataHeader> headers;
  };
  struct Built;
  // Builds the model of `parsed`; never fails (bounds end growth quietly).
  static Built from_parsed(const mime::ParsedMessage& parsed, Prefix prefix,
                           const std::array<uint8_t, 32>& blob_hash);
};

struct MessageMetadata::Built {
  MessageMetadata metadata;
  std::string tail;  // the prefix, then the raw message's header block
  bool has_attachment = false;
};

// Bounds of the model.
inline constexpr std::size_t kMaxPool = 4194304;
inline constexpr std::size_t kMaxParts = 16384;
inline constexpr std::size_t kMaxListCount = 65534;
inline constexpr std::size_t kMaxTextRefs = 4096;
inline constexpr std::size_t kMaxParams = 4096;

// The stored one-byte id of a header name: 1 to 172 for the known names
// (ASCII case ignored), 0 for every other name.
uint8_t header_name_id(std::string_view name);

// An owned header block: a copy of the header text and its entries.
struct MessageHeaderBlock {
  std::string raw;
  std::vector<MetadataHeader> headers;
  MessageHeaderBlock(std::vector<MetadataHeader> entries, std::string_view bytes)
      : raw(bytes), headers(std::move(entries)) {}
};

}  // namespace v1::email
