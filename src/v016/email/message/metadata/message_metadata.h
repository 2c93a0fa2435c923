// MessageMetadata: what a version 0.16 store keeps of a message besides its
// blob (its MIME structure, header values, preview and raw header block),
// stored as property 71 of the message's document, and its archive writer.
//
//   root (72/8)      := contents:list<Contents 32/4> 0   received_at:u64 8
//                       (bit 63: has attachments)   blob_hash:32 16
//                       body_offset:u32 48   preview:text 52
//                       raw_headers:bytes 60   zero:u32 68
//   Contents (32/4)  := html_body:list<u16> 0   text_body:list<u16> 8
//                       attachments:list<u16> 16   parts:list<Part 36/4> 24
//   Part (36/4)      := headers:list<Header 52/4> 0   kind:u8 8
//                       message_index:u16 10   children:list<u16> 12 (multipart
//                       only, zero otherwise)   size_word:u32 20
//                       offset_header:u32 24   offset_body:u32 28   offset_end:u32 32
//   Header (52/4)    := name:u8 0 (0: name text 4)   value:32 12
//                       offset_field:u32 44   offset_start:u16 48   offset_end:u16 50
//   value (32)       := tag:u8 0, then at 4: 0 list<Address 24> | 1 list<Group 20> |
//                       2 text | 3 list<text> | 4 DateTime (year:u16 2, month day
//                       hour minute second 4..8, tz hours:i8 9, tz minutes 10) |
//                       5 ContentType (type:text 4, subtype:option<text> 12,
//                       attributes:list<Attribute 16> 24) | 6 empty
//   Address (24)     := name:option<text> 0   address:option<text> 12
//   Group (20)       := name:option<text> 0   addresses:list<Address> 12
//   Attribute (16)   := name:text 0   value:text 8
//   text, list       := offset:i32 (from the field) count:u32
//   option<text>     := tag:u8, 3 zero bytes, text (12 zero bytes when absent)
//
// Every object's out-of-line data precedes it (contents entry by entry:
// the three number lists, per part its headers' data, header array and
// children, then the part array); then the contents array, the preview,
// the raw headers and the root.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "v016/store/bytes.h"

namespace v016::email::message::metadata {

enum class MetadataPartKind : uint8_t { Text = 0, Html = 1, Binary = 2, InlineBinary = 3, Message = 4, Multipart = 5 };

struct MetadataAddress {
  std::optional<std::string> name;
  std::optional<std::string> address;
  friend bool operator==(const MetadataAddress&, const MetadataAddress&) = default;
};

struct MetadataGroup {
  std::optional<std::string> name;
  std::vector<MetadataAddress> addresses;
  friend bool operator==(const MetadataGroup&, const MetadataGroup&) = default;
};

struct MetadataDateTime {
  uint16_t year = 0;
  uint8_t month = 0, day = 0, hour = 0, minute = 0, second = 0;
  int8_t tz_hour = 0;  // negative for a zone behind GMT
  uint8_t tz_minute = 0;
  friend bool operator==(const MetadataDateTime&, const MetadataDateTime&) = default;
};

struct MetadataAttribute {
  std::string name;
  std::string value;
  friend bool operator==(const MetadataAttribute&, const MetadataAttribute&) = default;
};

struct MetadataContentType {
  std::string c_type;
  std::optional<std::string> c_subtype;
  std::vector<MetadataAttribute> attributes;
  friend bool operator==(const MetadataContentType&, const MetadataContentType&) = default;
};

// The variant index is the stored tag: Address, Group, Text, TextList,
// DateTime, ContentType, Empty.
using MetadataHeaderValue =
    std::variant<std::vector<MetadataAddress>, std::vector<MetadataGroup>, std::string, std::vector<std::string>,
                 MetadataDateTime, MetadataContentType, std::monostate>;

struct MetadataHeader {
  uint8_t name = 0;       // 1 to 70 a known name; 0 with name_text
  std::string name_text;  // name 0 only
  MetadataHeaderValue value = std::monostate{};
  uint32_t offset_field = 0;
  uint16_t offset_start = 0;  // from offset_field, low 16 bits
  uint16_t offset_end = 0;    // from offset_field, low 16 bits
};

struct MessageMetadataPart {
  std::vector<MetadataHeader> headers;
  MetadataPartKind kind = MetadataPartKind::Text;
  uint16_t message_index = 0;      // Message only
  std::vector<uint16_t> children;  // Multipart only
  uint32_t size_word = 0;  // size (29 bits), encoding problem (bit 29), encoding (bits 30, 31)
  uint32_t offset_header = 0;
  uint32_t offset_body = 0;
  uint32_t offset_end = 0;
};

struct MessageMetadataContents {
  std::vector<uint16_t> html_body;
  std::vector<uint16_t> text_body;
  std::vector<uint16_t> attachments;
  std::vector<MessageMetadataPart> parts;
};

struct MessageMetadata {
  std::vector<MessageMetadataContents> contents;
  uint64_t received_at = 0;  // bit 63: has attachments
  std::array<uint8_t, 32> blob_hash{};
  uint32_t body_offset = 0;
  std::string preview;
  std::vector<uint8_t> raw_headers;

  // The stored value: the archive packed with `marker` (the import passes
  // 0xA0: check value, no version; 0xB0 results when it is compressed).
  // "store.deserialize-error" when a distance does not fit in 32 bits.
  v016::store::Result<v016::store::Bytes> archive(uint8_t marker) const;
};

}  // namespace v016::email::message::metadata
