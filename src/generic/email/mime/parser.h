// The MIME message parser: RFC 5322 header fields with their raw offsets,
// the MIME part tree (RFC 2045/2046) with nested message/rfc822 messages, and
// each message's text, HTML and attachment body lists (the RFC 8621 rules).
//
//   auto parsed = generic::email::mime::parse_message(std::move(raw));
//   for (uint32_t i : parsed.root().text_body) use(parsed.body_text(parsed.parts[i]));
#pragma once

#include <string>

#include "generic/email/mime/message.h"

namespace generic::email::mime {

// Parts nested deeper than this are kept as opaque leaves.
inline constexpr int kMaxNesting = 48;

// Never fails: a message without a header block is one text part whose body
// is the whole input.
ParsedMessage parse_message(std::string raw);

}  // namespace generic::email::mime
