// What scripts read from a parsed Received header field: the hosts, the
// address, the protocol and TLS names, the texts, and the date as a
// timestamp or as text. Addresses and dates are written into the script
// context's text arena and borrowed from there; other texts are borrowed
// from the message.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "generic/email/mime/received.h"
#include "v1/sieve/runtime_value.h"
#include "v1/sieve/value.h"

namespace v1::sieve {

using generic::email::mime::ReceivedIp;
using generic::email::mime::ReceivedProtocol;
using generic::email::mime::ReceivedTlsVersion;

// A text of the message: `length` bytes at `offset` of the raw message, or
// of the text kept with its parsed headers.
struct ReceivedText {
  std::uint32_t offset = 0;
  std::uint32_t length = 0;
  bool in_raw_message = true;
};

// A host named in the header: a name or an address.
using ReceivedHost = std::variant<ReceivedText, ReceivedIp>;

struct ReceivedDate {
  std::uint16_t year = 0;
  std::uint8_t month = 0, day = 0, hour = 0, minute = 0, second = 0;
  std::uint8_t zone_hours = 0, zone_minutes = 0;
  bool zone_before_gmt = false;  // the zone is west of GMT ("-hhmm")
};

struct ReceivedHeader {
  std::optional<ReceivedHost> from, by, helo;
  std::optional<ReceivedIp> from_ip;
  std::optional<ReceivedText> iprev, for_text, tls_cipher, id, ident;
  std::optional<ReceivedProtocol> with;
  std::optional<ReceivedTlsVersion> tls_version;
  std::optional<ReceivedDate> date;
};

// The part of a script's run these parts need: the message texts and an
// arena of bounded size for texts built while the script runs.
struct ScriptContext {
  std::string_view raw_message;
  std::string_view header_text;
  std::size_t arena_capacity = 1 << 20;  // bytes
  std::size_t arena_used = 0;
  std::deque<std::string> arena;  // stable addresses
  bool allocation_failed = false;

  // `text` copied into the arena; none when the arena cannot take it.
  std::optional<std::string_view> store(std::string text);
  // The message text a reference names; empty when it runs past the end of
  // its text or cuts through a character of the raw message.
  std::string_view resolve(const ReceivedText& text) const;
};

// The part for a script's part name ("from", "from.ip", "date.raw" ...),
// compared exactly; none for an unknown name.
std::optional<ReceivedPart> received_part_from_name(std::string_view name);

// The value of one part: a String for all parts but Date (an Integer, seconds
// since 1970 UTC); none when the part is absent. An address or a date text
// the arena cannot take sets `allocation_failed` and gives the empty text.
std::optional<ScriptValue> received_part_value(ScriptContext& context, ReceivedKind kind, ReceivedSelector selector,
                                               const ReceivedHeader& header);
std::optional<ScriptValue> received_host_value(ScriptContext& context, ReceivedSelector selector,
                                               const ReceivedHost& host);

// The address as text: dotted IPv4; IPv6 in lower-case groups with the
// longest run of two or more zero groups as "::", an IPv4-mapped address as
// "::ffff:" and the dotted form.
std::string received_ip_text(const ReceivedIp& ip);
// Seconds since 1970-01-01T00:00:00 UTC; no field is range-checked.
std::int64_t received_timestamp(const ReceivedDate& date);
// "Tue, 1 Jul 2003 10:52:37 +0200".
std::string received_date_text(const ReceivedDate& date);

}  // namespace v1::sieve
