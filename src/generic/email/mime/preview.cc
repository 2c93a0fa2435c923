#include "generic/email/mime/preview.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "platform/text/ascii.h"
#include "platform/text/utf8.h"

namespace generic::email::mime {
namespace {

using platform::text::equal_ignoring_ascii_case;

// The code point at text[pos] and its length (1 for an ill-formed byte).
char32_t decode_at(std::string_view text, std::size_t pos, std::size_t& len) {
  len = platform::text::utf8_char_length(text, pos);
  if (len == 0) {
    len = 1;
    return 0xFFFD;
  }
  auto b = [&](std::size_t i) { return static_cast<unsigned char>(text[pos + i]); };
  switch (len) {
    case 1: return b(0);
    case 2: return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    case 3: return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    default: return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
  }
}

bool is_space_like(char32_t c) {
  return c < 0x20 || c == 0x20 || c == 0x7F || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

bool is_ws(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_ws(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_ws(s.back())) s.remove_suffix(1);
  return s;
}

// Length of a "[...]" block at the start of s (0 when there is none).
std::size_t blob_length(std::string_view s) {
  if (s.empty() || s[0] != '[') return 0;
  auto close = s.find(']');
  if (close == std::string_view::npos) return 0;
  if (s.substr(1, close - 1).find('[') != std::string_view::npos) return 0;
  return close + 1;
}

// Length of a reply or forward prefix ("re", "fw", "fwd", blobs, ":").
std::size_t prefix_length(std::string_view s) {
  std::size_t n = 0;
  if (s.size() >= 3 && equal_ignoring_ascii_case(s.substr(0, 3), "fwd")) n = 3;
  else if (s.size() >= 2 && (equal_ignoring_ascii_case(s.substr(0, 2), "re") || equal_ignoring_ascii_case(s.substr(0, 2), "fw")))
    n = 2;
  else return 0;
  for (;;) {
    std::size_t k = n;
    while (k < s.size() && is_ws(s[k])) ++k;
    std::size_t b = blob_length(s.substr(k));
    if (b == 0) {
      n = k;
      break;
    }
    n = k + b;
  }
  return n < s.size() && s[n] == ':' ? n + 1 : 0;
}

// Decodes the character reference at html[i] ("&amp;", "&#233;", "&#xE9;"
// and the other named ones preview_html lists) into `out` and moves `i` past
// it; false, with nothing changed, when there is none.
bool decode_reference(std::string_view html, std::size_t& i, std::string& out) {
  auto semi = html.find(';', i);
  if (semi == std::string_view::npos || semi - i > 10) return false;
  std::string_view ent = html.substr(i + 1, semi - i - 1);
  char32_t cp = 0;
  if (ent == "amp") cp = '&';
  else if (ent == "lt") cp = '<';
  else if (ent == "gt") cp = '>';
  else if (ent == "quot") cp = '"';
  else if (ent == "apos") cp = '\'';
  else if (ent == "nbsp") cp = ' ';
  else if (ent.size() > 1 && ent[0] == '#') {
    bool hex = ent[1] == 'x' || ent[1] == 'X';
    uint32_t v = 0;
    bool ok = ent.size() > (hex ? 2u : 1u);
    for (char d : ent.substr(hex ? 2 : 1)) {
      int dv = d >= '0' && d <= '9' ? d - '0' : hex && d >= 'a' && d <= 'f' ? d - 'a' + 10
               : hex && d >= 'A' && d <= 'F' ? d - 'A' + 10 : -1;
      if (dv < 0 || v > 0x10FFFF) ok = false;
      else v = v * (hex ? 16 : 10) + static_cast<uint32_t>(dv);
    }
    if (ok && v > 0 && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF)) cp = v;
  }
  if (cp == 0) return false;
  platform::text::append_utf8(out, cp);
  i = semi + 1;
  return true;
}

// Past "</tag ...>" (any case) from html[i], or the end.
std::size_t after_closing_tag(std::string_view html, std::size_t i, std::string_view tag) {
  for (std::size_t k = i; k + 2 + tag.size() <= html.size(); ++k) {
    if (html[k] == '<' && html[k + 1] == '/' && equal_ignoring_ascii_case(html.substr(k + 2, tag.size()), tag)) {
      auto gt = html.find('>', k);
      return gt == std::string_view::npos ? html.size() : gt + 1;
    }
  }
  return html.size();
}

// A comment or tag at html[i] (a '<'), which `i` is moved past; when it
// opens a head, style, script or title element, past that element's end.
struct Tag {
  bool comment = false;
  bool closing = false;
  std::string_view name;  // empty for a comment and for a "<" not followed by a name
};

Tag read_tag(std::string_view html, std::size_t& i) {
  Tag tag;
  if (html.substr(i, 4) == "<!--") {
    auto end = html.find("-->", i + 4);
    i = end == std::string_view::npos ? html.size() : end + 3;
    tag.comment = true;
    return tag;
  }
  tag.closing = i + 1 < html.size() && html[i + 1] == '/';
  std::size_t n = i + (tag.closing ? 2 : 1);
  const std::size_t name_start = n;
  while (n < html.size() && std::isalnum(static_cast<unsigned char>(html[n])) != 0) ++n;
  tag.name = html.substr(name_start, n - name_start);
  auto gt = html.find('>', i);
  i = gt == std::string_view::npos ? html.size() : gt + 1;
  if (!tag.closing)
    for (std::string_view skipped : {"head", "style", "script", "title"})
      if (equal_ignoring_ascii_case(tag.name, skipped)) i = after_closing_tag(html, i, skipped);
  return tag;
}

}  // namespace

std::string preview_text(std::string_view text) {
  std::string out;
  std::size_t chars = 0;
  bool pending_space = false;
  for (std::size_t i = 0; i < text.size() && chars < kPreviewCharacters;) {
    std::size_t len;
    char32_t c = decode_at(text, i, len);
    i += len;
    if (is_space_like(c)) {
      pending_space = !out.empty();
      continue;
    }
    if (pending_space) {
      out.push_back(' ');
      pending_space = false;
      if (++chars == kPreviewCharacters) break;
    }
    platform::text::append_utf8(out, c);
    ++chars;
  }
  return out;
}

std::string preview_html(std::string_view html) {
  std::string text;
  text.reserve(html.size());
  std::size_t i = 0;
  while (i < html.size()) {
    char c = html[i];
    if (c == '<') {
      if (!read_tag(html, i).comment) text.push_back(' ');
      continue;
    }
    if (c == '&' && decode_reference(html, i, text)) continue;
    text.push_back(c);
    ++i;
  }
  return preview_text(text);
}

std::string html_to_text(std::string_view html) {
  static constexpr std::string_view kBlocks[] = {
      "address", "article", "aside",  "blockquote", "dd", "div",    "dl",  "dt",     "fieldset", "figcaption",
      "figure",  "footer",  "form",   "h1",         "h2", "h3",     "h4",  "h5",     "h6",       "header",
      "hr",      "li",      "main",   "nav",        "ol", "p",      "pre", "section", "table",   "tr",
      "ul"};
  std::string out;
  out.reserve(html.size());
  bool pending_space = false;
  int pre = 0;
  auto line_break = [&](bool always) {
    while (!out.empty() && out.back() == ' ') out.pop_back();
    if (always || (!out.empty() && out.back() != '\n')) out.push_back('\n');
    pending_space = false;
  };
  auto put = [&](std::string_view piece) {
    if (pending_space && !out.empty() && out.back() != '\n') out.push_back(' ');
    pending_space = false;
    out += piece;
  };
  for (std::size_t i = 0; i < html.size();) {
    const char c = html[i];
    if (c == '<') {
      const auto [comment, closing, name] = read_tag(html, i);
      if (comment || name.empty()) continue;
      if (equal_ignoring_ascii_case(name, "br")) {
        line_break(true);
      } else if (equal_ignoring_ascii_case(name, "td") || equal_ignoring_ascii_case(name, "th")) {
        pending_space = true;
      } else {
        for (std::string_view block : kBlocks)
          if (equal_ignoring_ascii_case(name, block)) {
            line_break(false);
            if (block == "pre") pre = closing ? std::max(pre - 1, 0) : pre + 1;
          }
      }
      continue;
    }
    if (c == '&') {
      std::string decoded;
      if (decode_reference(html, i, decoded)) {
        put(decoded);
        continue;
      }
    }
    if (pre == 0 && (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f')) {
      pending_space = true;
      ++i;
      continue;
    }
    if (pre > 0 && c == '\r') {
      ++i;
      continue;
    }
    const char one[1] = {c};
    put(std::string_view(one, 1));
    ++i;
  }
  while (!out.empty() && (out.back() == ' ' || out.back() == '\n')) out.pop_back();
  return out;
}

std::string_view thread_name(std::string_view subject) {
  std::string_view s = subject;
  for (bool changed = true; changed;) {
    changed = false;
    std::string_view t = trim(s);
    if (t.size() >= 5 && equal_ignoring_ascii_case(t.substr(t.size() - 5), "(fwd)")) t = trim(t.substr(0, t.size() - 5));
    for (;;) {
      std::size_t b = blob_length(t);
      if (b == 0 || trim(t.substr(b)).empty()) break;
      t = trim(t.substr(b));
    }
    if (std::size_t p = prefix_length(t); p > 0) t = trim(t.substr(p));
    if (t.size() >= 6 && equal_ignoring_ascii_case(t.substr(0, 5), "[fwd:") && t.back() == ']')
      t = trim(t.substr(5, t.size() - 6));
    if (t.size() != s.size()) {
      s = t;
      changed = true;
    }
  }
  return s;
}

}  // namespace generic::email::mime
