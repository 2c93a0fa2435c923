// Readers of structured header values. Each takes the raw value (the bytes
// after the colon, folding included) and never fails: what does not read is
// left out, or the whole value is Empty.
#pragma once

#include <optional>
#include <string_view>

#include "generic/email/mime/message.h"

namespace generic::email::mime {

// The value of a header of `name`, read by the rule of its name:
//   addresses   From, To, Cc, Bcc, Reply-To, Sender and the Resent- forms
//   date-time   Date, Resent-Date (Empty when it does not read)
//   ids         Message-ID, Content-ID, Resent-Message-ID (text),
//               In-Reply-To, References (text list)
//   lists       Keywords, Content-Language (comma separated text list)
//   types       Content-Type, Content-Disposition
//   text        everything else (decode_unstructured)
HeaderValue parse_header_value(HeaderName name, std::string_view raw);

AddressList parse_address_list(std::string_view raw);
std::optional<DateTime> parse_date_time(std::string_view raw);
// Identifiers without their angle brackets.
TextList parse_message_ids(std::string_view raw);
// RFC 2045 type and parameters with RFC 2231 continuations and charsets.
std::optional<ContentType> parse_content_type(std::string_view raw);

}  // namespace generic::email::mime
