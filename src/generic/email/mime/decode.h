// Decoders of MIME text forms: transfer encodings (RFC 2045), charsets
// through ICU, and encoded words (RFC 2047).
//
// Charset rule: a known charset is converted by ICU; an unknown or missing
// charset, and 8-bit header bytes, are kept when they are valid UTF-8 and
// otherwise read as ISO-8859-1, so every result is valid UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace generic::email::mime {

// Base64 with every byte outside the alphabet skipped. `*problem` is set when
// the input ends inside a group or holds bytes outside the alphabet other than
// white space.
std::string decode_base64(std::string_view in, bool* problem = nullptr);
// What decode_base64 would give, without building it: the decoded length and
// whether `*problem` would be set. Checks and sizes of big attachments take
// this instead of a decode they would throw away.
struct Base64Scan {
  std::size_t size = 0;
  bool problem = false;
};
Base64Scan scan_base64(std::string_view in);
// Quoted-printable: "=XX" escapes and "=" soft line breaks; an invalid escape
// is kept as written and sets `*problem`.
std::string decode_quoted_printable(std::string_view in, bool* problem = nullptr);

// `bytes` in `charset` as UTF-8. Returns false (and applies the fallback rule
// above) when the charset is unknown to ICU.
bool charset_to_utf8(std::string_view charset, std::string_view bytes, std::string& out);
// The fallback rule alone.
std::string fallback_to_utf8(std::string_view bytes);

// An unstructured header value: folding removed (CR and LF dropped), encoded
// words decoded (white space between two adjacent encoded words dropped),
// 8-bit bytes by the fallback rule, leading and trailing white space trimmed.
std::string decode_unstructured(std::string_view raw);

// Removes CR and LF bytes (the line breaks of a folded value).
std::string unfold(std::string_view raw);
std::string_view trim_white(std::string_view s);

}  // namespace generic::email::mime
