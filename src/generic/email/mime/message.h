// The parsed form of one e-mail message (RFC 5322 with the MIME extensions),
// as `parse_message` (parser.h) returns it. Everything is flat: the parts of
// the root message and of every nested message/rfc822 message are one list,
// the messages another; parts and messages refer to each other by index.
//
// Offsets are byte positions in the buffer the part's message was parsed
// from: the raw message, or, for a nested message whose enclosing part was
// transfer-encoded, the decoded copy that message keeps (`Message::buffer`).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace generic::email::mime {

// The header names the parser knows, numbered as the store's header table
// numbers its first thirty entries minus one.
enum class HeaderName : uint8_t {
  Subject = 0, From, To, Cc, Date, Bcc, ReplyTo, Sender, Comments, InReplyTo, Keywords, Received,
  MessageId, References, ReturnPath, MimeVersion, ContentDescription, ContentId, ContentLanguage,
  ContentLocation, ContentTransferEncoding, ContentType, ContentDisposition, ResentTo, ResentFrom,
  ResentBcc, ResentCc, ResentSender, ResentDate, ResentMessageId,
  Other = 0xFF,
};

// The lower-case text of a known name; empty for Other.
std::string_view header_name_text(HeaderName name);
// The known name of `text` (ASCII case ignored), else Other.
HeaderName header_name_of(std::string_view text);

struct Address {
  std::optional<std::string> name;
  std::optional<std::string> address;
  // Set on a group's head entry: the number of member entries that follow it.
  std::optional<uint32_t> group_members;
};

struct DateTime {
  uint16_t year = 0;
  uint8_t month = 0, day = 0, hour = 0, minute = 0, second = 0;
  uint8_t tz_hour = 0, tz_minute = 0;
  bool tz_west = false;  // the zone lies west of Greenwich (negative offset)
  friend bool operator==(const DateTime&, const DateTime&) = default;

  // Seconds since 1970-01-01T00:00:00Z.
  int64_t to_timestamp() const;
};

struct ContentType {
  std::string type;                     // lower case
  std::optional<std::string> subtype;   // lower case
  std::vector<std::pair<std::string, std::string>> params;  // attribute lower case

  // The value of the first parameter named `attribute` (lower case).
  std::optional<std::string_view> param(std::string_view attribute) const;
  bool is(std::string_view type, std::string_view subtype) const;
};

struct Empty {};
using TextList = std::vector<std::string>;
using AddressList = std::vector<Address>;
using HeaderValue = std::variant<Empty, std::string, TextList, AddressList, DateTime, ContentType>;

struct Header {
  HeaderName name = HeaderName::Other;
  std::string raw_name;     // the name as written
  uint32_t offset_field = 0;  // start of the name
  uint32_t offset_start = 0;  // first byte after the colon
  uint32_t offset_end = 0;    // after the line break that ends the field
  HeaderValue value;

  // The name text: the known name's lower-case text, else the raw name.
  std::string_view name_text() const;
};

enum class PartKind : uint8_t { Text = 0, Html = 1, Binary = 2, InlineBinary = 3, Multipart = 4, Message = 5 };
enum class TransferEncoding : uint8_t { None = 0, QuotedPrintable = 1, Base64 = 2 };

// Status bits of a part (`Part::status`).
inline constexpr uint8_t kStatusDecodeProblem = 0x01;   // transfer decoding met invalid input
inline constexpr uint8_t kStatusUnterminated = 0x02;    // a multipart without its closing delimiter
inline constexpr uint8_t kStatusCharsetFallback = 0x04; // an unknown charset was read as the fallback

struct Part {
  std::vector<Header> headers;
  uint32_t offset_header = 0;
  uint32_t offset_body = 0;
  uint32_t offset_end = 0;
  uint32_t message = 0;  // index in ParsedMessage::messages
  PartKind kind = PartKind::Text;
  TransferEncoding encoding = TransferEncoding::None;
  bool encoding_unrecognised = false;  // the last Content-Transfer-Encoding names an unknown encoding
  uint8_t status = 0;
  std::optional<ContentType> content_type;
  std::optional<ContentType> disposition;
  std::vector<uint32_t> children;       // multipart: part indexes
  std::optional<uint32_t> nested;       // message part: index of the nested message

  // The last header of `name`, if any.
  const Header* header(HeaderName name) const;
};

struct Message {
  uint32_t root_part = 0;
  std::optional<uint32_t> parent_part;  // nested messages: the part that holds it
  std::vector<uint32_t> text_body, html_body, attachments;
  // A nested message whose enclosing part was transfer-encoded is parsed from
  // this decoded copy; messages nested inside it share the pointer.
  std::shared_ptr<const std::string> buffer;
};

struct ParsedMessage {
  std::string raw;
  std::vector<Part> parts;
  std::vector<Message> messages;  // the root message first

  const Message& root() const { return messages.front(); }
  // The bytes a part's offsets count in.
  std::string_view buffer_of(const Part& part) const;
  // The raw (still transfer-encoded) body of a part.
  std::string_view raw_body(const Part& part) const;
  // The body after transfer decoding; `limit` bounds the input read.
  std::string decoded_body(const Part& part, std::size_t limit = SIZE_MAX) const;
  std::size_t decoded_size(const Part& part) const;
  // The body decoded and converted from its charset to UTF-8.
  std::string body_text(const Part& part, std::size_t limit = SIZE_MAX) const;
};

}  // namespace generic::email::mime
