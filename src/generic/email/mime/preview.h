// Previews, the plain text of HTML, and thread names.
//
// Text preview (`preview_text`): every run of Unicode white space (and of
// control characters) becomes one space, leading and trailing white space is
// dropped, and the result is cut after its 256th character. Nothing is added
// to mark the cut.
//
// HTML preview (`preview_html`): the text content of the document: tags are
// removed (a tag ends a word), the content of <head>, <style>, <script> and
// <title> and comments are dropped, the entities &amp; &lt; &gt; &quot;
// &apos; &nbsp; and numeric character references are decoded; then the text
// preview rule applies.
//
// Plain text of an HTML document (`html_to_text`): markup and comments
// removed, the content of <head>, <style>, <script> and <title> dropped,
// character references decoded as in the HTML preview, every run of white
// space one space (kept as written inside <pre>), a line break for <br> and
// at the start and end of each block element (paragraphs, divisions,
// headings, list items, table rows ...; one break between two blocks), a
// space between table cells; leading and trailing white space removed.
//
// Thread name (`thread_name`), after the base subject of RFC 5256 (3), as a
// slice of the subject: repeatedly remove, until nothing changes,
//   - leading and trailing white space;
//   - a trailing "(fwd)" (any ASCII case);
//   - leading "[...]" blocks, unless that would leave nothing;
//   - a leading reply or forward prefix: "re", "fw" or "fwd" (any ASCII case),
//     optionally followed by white space and "[...]" blocks, then ":";
//   - a "[fwd:" ... "]" wrapper around the whole subject.
// Inner white space is kept as written (the name is a slice). An empty or
// prefix-only subject gives the empty name.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace generic::email::mime {

inline constexpr std::size_t kPreviewCharacters = 256;

std::string preview_text(std::string_view text);
std::string preview_html(std::string_view html);
std::string html_to_text(std::string_view html);

std::string_view thread_name(std::string_view subject);

}  // namespace generic::email::mime
