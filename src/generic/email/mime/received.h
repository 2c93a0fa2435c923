// Received header fields (RFC 5321 section 4.4): the reader of their
// clauses and the text forms scripts read them in.
//
// The reader takes the raw value and picks out what it recognises:
//   from HOST [(COMMENT)]   HOST a name or an address literal "[...]"; the
//                           comment (also one before any clause) may give the reverse name and the
//                           address ("name [192.0.2.1]", "user@name [...]",
//                           a bare address), "helo=NAME" or "HELO NAME",
//                           "ident=USER"
//   by HOST, with PROTOCOL (one of the 23 names, any case), id ID,
//   for ADDRESS (angle brackets removed), via (skipped)
//   TLS                     in any comment: "version=TLSv1.3 cipher=X",
//                           "using TLSv1.3 with cipher X", a comment
//                           holding only a version ("(TLS1.3)", also
//                           "TLS1.2:CIPHER:256"), or "tls CIPHER" among
//                           the clauses
//   ; DATE-TIME             the text after the last ";"
// Keywords are matched in any ASCII case. Nothing is required: a value with
// none of the clauses reads as a header with every field absent.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "generic/email/mime/message.h"

namespace generic::email::mime {

enum class ReceivedProtocol : std::uint8_t {
  Smtp = 0, Esmtp, Esmtpa, Esmtps, Esmtpsa, Lmtp, Lmtpa, Lmtps, Lmtpsa, Mms, Utf8Smtp, Utf8Smtpa, Utf8Smtps,
  Utf8Smtpsa, Utf8Lmtp, Utf8Lmtpa, Utf8Lmtps, Utf8Lmtpsa, Http, Https, Imap, Pop3, Local,
};
enum class ReceivedTlsVersion : std::uint8_t {
  Ssl2 = 0, Ssl3, Tls10, Tls11, Tls12, Tls13, Dtls10, Dtls12, Dtls13,
};

// "SMTP", "ESMTPSA", ..., "Local".
std::string_view received_protocol_name(ReceivedProtocol protocol);
// "SSLv2", ..., "TLSv1.3", ..., "DTLSv1.3".
std::string_view received_tls_name(ReceivedTlsVersion version);

using ReceivedIp = std::variant<std::array<std::uint8_t, 4>, std::array<std::uint8_t, 16>>;
// A host named in the header: a name or an address.
using ReceivedHostValue = std::variant<std::string, ReceivedIp>;

struct Received {
  std::optional<ReceivedHostValue> from, by, helo;
  std::optional<ReceivedIp> from_ip;
  std::optional<std::string> from_iprev, for_address, tls_cipher, id, ident;
  std::optional<ReceivedProtocol> with;
  std::optional<ReceivedTlsVersion> tls_version;
  std::optional<DateTime> date;
};

Received parse_received(std::string_view raw);

// An address literal: dotted IPv4 or an IPv6 text form ("IPv6:" prefix
// allowed); nothing for any other text.
std::optional<ReceivedIp> parse_received_ip(std::string_view text);

// The address as text: dotted IPv4; IPv6 in lower-case groups with the
// longest run of two or more zero groups as "::", an IPv4-mapped address as
// "::ffff:" and the dotted form.
std::string received_ip_text(const ReceivedIp& ip);
// Seconds since 1970-01-01T00:00:00 UTC of the written time with its zone
// applied; no field is range-checked.
std::int64_t received_timestamp(const DateTime& date);
// "Tue, 1 Jul 2003 10:52:37 +0200": the day name from the written date,
// the day without a leading zero, the month name (month 0 reads as January,
// above 12 gives no name), the year with at least four digits; the sign is
// "-" only for a zone west of Greenwich with a non-zero offset.
std::string received_date_text(const DateTime& date);

}  // namespace generic::email::mime
