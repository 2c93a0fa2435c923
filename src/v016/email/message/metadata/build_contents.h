// build_contents: what a version 0.16 store keeps of a parsed message's
// structure, one contents entry per message (the message itself first, then
// the nested messages breadth first), each with its part records and their
// converted headers. Decoded bodies are dropped; sizes, flags, offsets and
// the values of a fixed set of headers stay.
//
// The parser's part list is flat; each entry lists only the parts of its own
// message, and part ids (body lists, children) are positions in that list,
// cut to 16 bits. Header names are numbered by kHeaderNames (ASCII case
// ignored); any other name is kept as written with number 0.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "generic/email/mime/message.h"
#include "v016/email/message/metadata/message_metadata.h"

namespace v016::email::message::metadata {

// The stored header names; a name's position is its number (0 is the
// free-text name). The numbers are stored values: never reorder.
inline constexpr std::array<std::string_view, 71> kHeaderNames = {
    "",
    "Subject", "From", "To", "Cc", "Date", "Bcc", "Reply-To", "Sender", "Comments", "In-Reply-To",
    "Keywords", "Received", "Message-ID", "References", "Return-Path", "MIME-Version", "Content-Description",
    "Content-ID", "Content-Language", "Content-Location", "Content-Transfer-Encoding", "Content-Type",
    "Content-Disposition", "Resent-To", "Resent-From", "Resent-Bcc", "Resent-Cc", "Resent-Sender", "Resent-Date",
    "Resent-Message-ID", "List-Archive", "List-Help", "List-ID", "List-Owner", "List-Post", "List-Subscribe",
    "List-Unsubscribe", "DKIM-Signature", "ARC-Authentication-Results", "ARC-Message-Signature", "ARC-Seal",
    "Delivered-To", "X-Original-To", "Return-Receipt-To", "Disposition-Notification-To", "Errors-To",
    "Authentication-Results", "Received-SPF", "X-Spam-Status", "X-Spam-Score", "X-Spam-Flag", "X-Spam-Result",
    "Importance", "Priority", "X-Priority", "X-MSMail-Priority", "X-Mailer", "User-Agent", "X-MimeOLE",
    "X-Originating-IP", "X-Forwarded-To", "X-Forwarded-For", "Auto-Submitted", "X-Auto-Response-Suppress",
    "Precedence", "Organization", "Thread-Index", "Thread-Topic", "List-Unsubscribe-Post", "Feedback-ID",
};

// The stored number of a header name (ASCII case ignored); 0 for any other.
uint8_t header_name_number(std::string_view name);

// One header as stored. Only the headers named Subject, From, To, Cc, Date,
// Bcc, Reply-To, Sender, Comments, In-Reply-To, Keywords, Message-ID,
// References, Content-Description, -ID, -Language, -Location,
// -Transfer-Encoding, -Type, -Disposition, Resent-Message-ID and List-ID keep
// their value; every other value is stored empty.
MetadataHeader convert_header(const generic::email::mime::Header& header);

// Consumes the parsed message. Never fails.
std::vector<MessageMetadataContents> build_contents(generic::email::mime::ParsedMessage parsed);

}  // namespace v016::email::message::metadata
