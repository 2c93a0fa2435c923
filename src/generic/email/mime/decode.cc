#include "generic/email/mime/decode.h"

#include <unicode/ucnv.h>

#include <array>
#include <memory>

#include "platform/text/ascii.h"
#include "platform/text/utf8.h"

namespace generic::email::mime {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

constexpr int base64_value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

constexpr bool is_white(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

void append_latin1(std::string& out, std::string_view bytes) {
  for (unsigned char c : bytes) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
}

// Quoted-printable of an encoded word ("Q"): "_" is a space.
std::string decode_q_word(std::string_view in) {
  std::string out;
  for (std::size_t i = 0; i < in.size(); ++i) {
    char c = in[i];
    if (c == '_') {
      out.push_back(' ');
    } else if (c == '=' && i + 2 < in.size() && hex_value(in[i + 1]) >= 0 && hex_value(in[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex_value(in[i + 1]) * 16 + hex_value(in[i + 2])));
      i += 2;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// Parses "=?charset?X?text?=" at `pos`; on success appends the decoded text
// and returns the position after it.
std::size_t encoded_word(std::string_view s, std::size_t pos, std::string& out) {
  if (s.substr(pos, 2) != "=?") return 0;
  std::size_t q1 = s.find('?', pos + 2);
  if (q1 == std::string_view::npos || q1 + 2 >= s.size() || s[q1 + 2] != '?') return 0;
  char enc = platform::text::ascii_lower(s[q1 + 1]);
  if (enc != 'q' && enc != 'b') return 0;
  std::size_t end = s.find("?=", q1 + 3);
  if (end == std::string_view::npos) return 0;
  std::string_view charset = s.substr(pos + 2, q1 - pos - 2);
  if (auto star = charset.find('*'); star != std::string_view::npos) charset = charset.substr(0, star);  // RFC 2231 language
  std::string_view text = s.substr(q1 + 3, end - q1 - 3);
  if (text.find_first_of(" \t") != std::string_view::npos) return 0;
  std::string bytes = enc == 'b' ? decode_base64(text) : decode_q_word(text);
  charset_to_utf8(charset, bytes, out);
  return end + 2;
}

}  // namespace

namespace {

// Each byte's class for base64: its value 0..63, or one of these.
constexpr uint8_t kBase64White = 64;
constexpr uint8_t kBase64Pad = 65;
constexpr uint8_t kBase64Other = 66;

constexpr std::array<uint8_t, 256> base64_classes() {
  std::array<uint8_t, 256> t{};
  for (int c = 0; c < 256; ++c) {
    const int v = base64_value(static_cast<char>(c));
    t[c] = v >= 0                               ? static_cast<uint8_t>(v)
           : c == '='                           ? kBase64Pad
           : is_white(static_cast<char>(c)) ? kBase64White
                                                : kBase64Other;
  }
  return t;
}
constexpr std::array<uint8_t, 256> kBase64Classes = base64_classes();

}  // namespace

std::string decode_base64(std::string_view in, bool* problem) {
  // Every alphabet byte gives six bits and a byte comes out for every eight,
  // so the result is at most three quarters of the input (rounded up).
  std::string out;
  out.resize(in.size() / 4 * 3 + 3);
  char* w = out.data();
  uint32_t acc = 0;
  int bits = 0;
  bool bad = false;
  bool padded = false;
  for (char c : in) {
    const uint8_t v = kBase64Classes[static_cast<uint8_t>(c)];
    if (v < 64) {
      if (padded) bad = true;
      acc = (acc << 6) | v;
      bits += 6;
      if (bits >= 8) {
        bits -= 8;
        *w++ = static_cast<char>((acc >> bits) & 0xFF);
      }
    } else if (v == kBase64Pad) {
      padded = true;
    } else if (v == kBase64Other) {
      bad = true;
    }
  }
  if (bits >= 6) bad = true;  // one dangling character
  if (problem && bad) *problem = true;
  out.resize(static_cast<std::size_t>(w - out.data()));
  return out;
}

Base64Scan scan_base64(std::string_view in) {
  std::size_t symbols = 0;
  bool bad = false;
  bool padded = false;
  for (char c : in) {
    const uint8_t v = kBase64Classes[static_cast<uint8_t>(c)];
    if (v < 64) {
      bad |= padded;
      ++symbols;
    } else if (v == kBase64Pad) {
      padded = true;
    } else if (v == kBase64Other) {
      bad = true;
    }
  }
  // Six bits a symbol; a last group of one symbol cannot make a byte.
  if (symbols % 4 == 1) bad = true;
  return Base64Scan{symbols * 6 / 8, bad};
}

std::string decode_quoted_printable(std::string_view in, bool* problem) {
  std::string out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    char c = in[i];
    if (c != '=') {
      out.push_back(c);
      continue;
    }
    // Soft line break: "=" followed by optional white space and a line end.
    std::size_t j = i + 1;
    while (j < in.size() && (in[j] == ' ' || in[j] == '\t')) ++j;
    if (j < in.size() && (in[j] == '\r' || in[j] == '\n')) {
      if (in[j] == '\r' && j + 1 < in.size() && in[j + 1] == '\n') ++j;
      i = j;
      continue;
    }
    if (j == in.size()) {
      i = j;
      continue;
    }
    if (i + 2 < in.size() && hex_value(in[i + 1]) >= 0 && hex_value(in[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex_value(in[i + 1]) * 16 + hex_value(in[i + 2])));
      i += 2;
    } else {
      out.push_back(c);
      if (problem) *problem = true;
    }
  }
  return out;
}

std::string fallback_to_utf8(std::string_view bytes) {
  if (platform::text::is_valid_utf8(bytes)) return std::string(bytes);
  std::string out;
  append_latin1(out, bytes);
  return out;
}

bool charset_to_utf8(std::string_view charset, std::string_view bytes, std::string& out) {
  std::string name = platform::text::ascii_lowercase(trim_white(charset));
  if (name.empty() || name == "utf-8" || name == "utf8" || name == "us-ascii" || name == "ascii") {
    if (platform::text::is_valid_utf8(bytes)) {
      out.append(bytes);
    } else if (name.empty() || (name[0] == 'u' && name[1] == 't')) {
      platform::text::append_lossy_utf8(out, bytes);
    } else {
      append_latin1(out, bytes);
    }
    return !name.empty();
  }
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UConverter, void (*)(UConverter*)> conv(ucnv_open(name.c_str(), &status), ucnv_close);
  if (U_FAILURE(status) || !conv) {
    out += fallback_to_utf8(bytes);
    return false;
  }
  std::unique_ptr<UConverter, void (*)(UConverter*)> utf8(ucnv_open("UTF-8", &status), ucnv_close);
  if (U_FAILURE(status)) {
    out += fallback_to_utf8(bytes);
    return false;
  }
  std::size_t start = out.size();
  out.resize(start + bytes.size() * 4 + 16);
  char* target = out.data() + start;
  const char* source = bytes.data();
  UChar pivot[1024];
  UChar* pivot_source = pivot;
  UChar* pivot_target = pivot;
  ucnv_convertEx(utf8.get(), conv.get(), &target, out.data() + out.size(), &source, bytes.data() + bytes.size(),
                 pivot, &pivot_source, &pivot_target, pivot + 1024, true, true, &status);
  if (U_FAILURE(status)) {
    out.resize(start);
    out += fallback_to_utf8(bytes);
    return false;
  }
  out.resize(static_cast<std::size_t>(target - out.data()));
  return true;
}

std::string_view trim_white(std::string_view s) {
  while (!s.empty() && is_white(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_white(s.back())) s.remove_suffix(1);
  return s;
}

std::string unfold(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  for (char c : raw)
    if (c != '\r' && c != '\n') out.push_back(c);
  return out;
}

std::string decode_unstructured(std::string_view raw) {
  std::string s = unfold(trim_white(raw));
  std::string out;
  out.reserve(s.size());
  std::size_t plain_from = 0;  // start of the text not yet copied
  bool after_word = false;
  std::size_t i = 0;
  while (i < s.size()) {
    if (s[i] == '=' && i + 1 < s.size() && s[i + 1] == '?') {
      std::string decoded;
      std::size_t next = encoded_word(s, i, decoded);
      if (next != 0) {
        std::string_view between(s.data() + plain_from, i - plain_from);
        // White space alone between two encoded words is dropped.
        if (!(after_word && trim_white(between).empty())) out += fallback_to_utf8(between);
        out += decoded;
        i = next;
        plain_from = i;
        after_word = true;
        continue;
      }
    }
    if (!is_white(s[i])) after_word = false;
    ++i;
  }
  out += fallback_to_utf8(std::string_view(s).substr(plain_from));
  return out;
}

}  // namespace generic::email::mime
