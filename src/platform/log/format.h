// The two line layouts of a log event (without the line feed).
//
// text: <timestamp> <LEVEL> <target>: <message> <name>=<value> ...
//   The level is padded to five characters. String values are written in
//   double quotes with JSON escapes; control characters in the message are
//   escaped the same way, so an event is always one line. With colour, the
//   timestamp and target are dimmed and the level coloured by ANSI escapes.
// json: {"timestamp":"<timestamp>","level":"<LEVEL>","target":"<target>",
//        "message":"<message>","fields":{"<name>":<value>,...}}
//   Integers and booleans as JSON numbers and literals, floats always with a
//   fraction or exponent (non-finite ones as the strings "NaN", "inf",
//   "-inf"). Bytes that are not UTF-8 become U+FFFD.
// The timestamp is RFC 3339 in UTC with microseconds:
//   2026-12-16T21:13:12.123456Z
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "platform/log/event.h"

namespace platform::log {

std::string format_timestamp(std::chrono::system_clock::time_point time);

std::string format_text(const Event& event, bool color);

std::string format_json(const Event& event);

// Appends `text` as the body of a JSON string (no quotes) to `out`.
void append_json_escaped(std::string& out, std::string_view text);

}  // namespace platform::log
