// Structure rules of the parser:
//  - A header block ends at the first empty line (LF or CRLF); a line that is
//    neither a field ("name:", white space allowed before the colon) nor a
//    continuation (starts with space or tab) is skipped. A header's `offset_end` is the position after the line break
//    that ends the field (continuation lines included).
//  - The default type is text/plain, and message/rfc822 inside
//    multipart/digest. A multipart part without a boundary is a binary leaf.
//  - A body part runs from after its delimiter line to before the line break
//    that precedes the next delimiter. A multipart without its closing
//    delimiter ends at its parent's end and gets kStatusUnterminated.
//  - Kinds: text/plain (and no type) Text; text/html Html; multipart/*
//    Multipart; message/rfc822 and message/global Message; image, audio and
//    video with disposition inline InlineBinary; everything else Binary.
//  - A message part whose body is transfer-encoded is decoded into a buffer of
//    the nested message's own; otherwise it is parsed in place.
#include "generic/email/mime/parser.h"

#include <algorithm>

#include "platform/text/ascii.h"
#include "generic/email/mime/decode.h"
#include "generic/email/mime/header_values.h"

namespace generic::email::mime {
namespace {

using platform::text::ascii_lower;
using platform::text::equal_ignoring_ascii_case;

constexpr std::string_view kNames[] = {
    "subject", "from", "to", "cc", "date", "bcc", "reply-to", "sender", "comments", "in-reply-to",
    "keywords", "received", "message-id", "references", "return-path", "mime-version",
    "content-description", "content-id", "content-language", "content-location",
    "content-transfer-encoding", "content-type", "content-disposition", "resent-to", "resent-from",
    "resent-bcc", "resent-cc", "resent-sender", "resent-date", "resent-message-id"};

uint32_t u32(std::size_t v) { return v > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(v); }

class Builder {
 public:
  explicit Builder(ParsedMessage& out) : out_(out) {}

  // Parses the part in buf[start, end) and returns its index.
  uint32_t part(std::string_view buf, std::size_t start, std::size_t end, uint32_t message, bool digest_child,
                int depth) {
    uint32_t index = static_cast<uint32_t>(out_.parts.size());
    out_.parts.emplace_back();
    Part p;
    p.message = message;
    p.offset_header = u32(start);
    std::size_t body = headers(buf, start, end, p.headers);
    p.offset_body = u32(body);
    p.offset_end = u32(end);
    for (const Header& h : p.headers) {
      if (h.name == HeaderName::ContentType) {
        if (auto* ct = std::get_if<ContentType>(&h.value)) p.content_type = *ct;
      } else if (h.name == HeaderName::ContentDisposition) {
        if (auto* ct = std::get_if<ContentType>(&h.value)) p.disposition = *ct;
      } else if (h.name == HeaderName::ContentTransferEncoding) {
        set_encoding(p, buf.substr(h.offset_start, h.offset_end - h.offset_start));
      }
    }
    if (!p.content_type) {
      p.content_type = digest_child ? ContentType{"message", "rfc822", {}} : ContentType{"text", "plain", {}};
    }
    const ContentType& ct = *p.content_type;
    auto boundary = ct.param("boundary");
    if (ct.type == "multipart" && boundary && !boundary->empty() && depth < kMaxNesting) {
      p.kind = PartKind::Multipart;
      // Taken before the part moves into the list.
      std::string delimiter(*boundary);
      const bool digest = ct.subtype == "digest";
      out_.parts[index] = std::move(p);
      multipart(buf, index, delimiter, body, end, digest, depth);
      return index;
    }
    if ((ct.is("message", "rfc822") || ct.is("message", "global")) && depth < kMaxNesting) {
      p.kind = PartKind::Message;
      out_.parts[index] = std::move(p);
      nested(buf, index, body, end, depth);
      return index;
    }
    bool inline_disposition = p.disposition && p.disposition->type == "inline";
    if (ct.is("text", "plain")) p.kind = PartKind::Text;
    else if (ct.is("text", "html")) p.kind = PartKind::Html;
    else if (inline_disposition && (ct.type == "image" || ct.type == "audio" || ct.type == "video"))
      p.kind = PartKind::InlineBinary;
    else p.kind = PartKind::Binary;
    if (p.encoding != TransferEncoding::None) {
      bool problem = false;
      std::string_view raw = buf.substr(body, end - body);
      if (p.encoding == TransferEncoding::Base64) problem = scan_base64(raw).problem;
      else decode_quoted_printable(raw, &problem);
      if (problem) p.status |= kStatusDecodeProblem;
    }
    if (p.kind == PartKind::Text || p.kind == PartKind::Html) {
      auto charset = ct.param("charset");
      if (charset) {
        std::string scratch;
        if (!charset_to_utf8(*charset, "", scratch)) p.status |= kStatusCharsetFallback;
      }
    }
    out_.parts[index] = std::move(p);
    return index;
  }

  uint32_t message(std::string_view buf, std::shared_ptr<const std::string> owned, std::optional<uint32_t> parent,
                   int depth) {
    uint32_t index = static_cast<uint32_t>(out_.messages.size());
    out_.messages.emplace_back();
    out_.messages[index].parent_part = parent;
    out_.messages[index].buffer = std::move(owned);
    uint32_t root = part(buf, 0, buf.size(), index, false, depth);
    out_.messages[index].root_part = root;
    return index;
  }

  uint32_t message_in_place(std::string_view buf, std::size_t start, std::size_t end, std::optional<uint32_t> parent,
                            std::shared_ptr<const std::string> shared, int depth) {
    uint32_t index = static_cast<uint32_t>(out_.messages.size());
    out_.messages.emplace_back();
    out_.messages[index].parent_part = parent;
    out_.messages[index].buffer = std::move(shared);
    uint32_t root = part(buf, start, end, index, false, depth);
    out_.messages[index].root_part = root;
    return index;
  }

 private:
  // Reads the header block at buf[start, end); returns the body start.
  std::size_t headers(std::string_view buf, std::size_t start, std::size_t end, std::vector<Header>& out) {
    std::size_t pos = start;
    while (pos < end) {
      std::size_t eol = buf.find('\n', pos);
      std::size_t line_end = eol == std::string_view::npos || eol >= end ? end : eol + 1;
      std::string_view line = buf.substr(pos, line_end - pos);
      if (line == "\n" || line == "\r\n") return line_end;
      std::size_t colon = line.find(':');
      // The name may be followed by white space before the colon (an obsolete form).
      std::size_t name_end = colon == std::string_view::npos ? 0 : colon;
      while (name_end > 0 && (line[name_end - 1] == ' ' || line[name_end - 1] == '\t')) --name_end;
      bool field = name_end > 0;
      if (field)
        for (std::size_t k = 0; k < name_end; ++k)
          if (static_cast<unsigned char>(line[k]) <= 0x20 || line[k] == 0x7F) field = false;
      if (!field) {
        pos = line_end;  // not a field: skipped
        continue;
      }
      // Continuation lines.
      std::size_t field_end = line_end;
      while (field_end < end && (buf[field_end] == ' ' || buf[field_end] == '\t')) {
        std::size_t e = buf.find('\n', field_end);
        field_end = e == std::string_view::npos || e >= end ? end : e + 1;
      }
      Header h;
      h.raw_name = std::string(line.substr(0, name_end));
      h.name = header_name_of(h.raw_name);
      h.offset_field = u32(pos);
      h.offset_start = u32(pos + colon + 1);
      h.offset_end = u32(field_end);
      h.value = parse_header_value(h.name, buf.substr(pos + colon + 1, field_end - pos - colon - 1));
      out.push_back(std::move(h));
      pos = field_end;
    }
    return end;
  }

  static void set_encoding(Part& p, std::string_view raw) {
    std::string_view v = trim_white(raw);
    if (auto c = v.find('('); c != std::string_view::npos) v = trim_white(v.substr(0, c));
    p.encoding = TransferEncoding::None;
    p.encoding_unrecognised = false;
    if (equal_ignoring_ascii_case(v, "quoted-printable")) p.encoding = TransferEncoding::QuotedPrintable;
    else if (equal_ignoring_ascii_case(v, "base64")) p.encoding = TransferEncoding::Base64;
    else if (!(equal_ignoring_ascii_case(v, "7bit") || equal_ignoring_ascii_case(v, "8bit") ||
               equal_ignoring_ascii_case(v, "binary")))
      p.encoding_unrecognised = true;
  }

  void multipart(std::string_view buf, uint32_t index, const std::string& boundary, std::size_t body,
                 std::size_t end, bool digest, int depth) {
    const std::string delim = "--" + boundary;
    std::optional<std::size_t> child_start;  // after the last delimiter line
    bool closed = false;
    std::size_t pos = body;
    std::vector<uint32_t> children;
    while (pos < end) {
      std::size_t eol = buf.find('\n', pos);
      std::size_t line_end = eol == std::string_view::npos || eol >= end ? end : eol + 1;
      std::string_view line = buf.substr(pos, line_end - pos);
      if (line.starts_with(delim)) {
        std::string_view rest = line.substr(delim.size());
        bool close = rest.starts_with("--");
        if (close) rest.remove_prefix(2);
        if (trim_white(rest).empty()) {
          if (child_start) {
            // The line break before the delimiter belongs to the delimiter.
            std::size_t child_end = pos;
            if (child_end > *child_start && buf[child_end - 1] == '\n') --child_end;
            if (child_end > *child_start && buf[child_end - 1] == '\r') --child_end;
            children.push_back(part(buf, *child_start, std::max(child_end, *child_start),
                                    out_.parts[index].message, digest, depth + 1));
          }
          if (close) {
            closed = true;
            break;
          }
          child_start = line_end;
        }
      }
      pos = line_end;
    }
    if (!closed) {
      out_.parts[index].status |= kStatusUnterminated;
      if (child_start && *child_start < end)
        children.push_back(part(buf, *child_start, end, out_.parts[index].message, digest, depth + 1));
    }
    out_.parts[index].children = std::move(children);
  }

  void nested(std::string_view buf, uint32_t index, std::size_t body, std::size_t end, int depth) {
    Part& p = out_.parts[index];
    const Message& parent = out_.messages[p.message];
    uint32_t m;
    if (p.encoding == TransferEncoding::None) {
      m = message_in_place(buf, body, end, index, parent.buffer, depth + 1);
    } else {
      bool problem = false;
      std::string_view raw = buf.substr(body, end - body);
      auto own = std::make_shared<const std::string>(p.encoding == TransferEncoding::Base64
                                                         ? decode_base64(raw, &problem)
                                                         : decode_quoted_printable(raw, &problem));
      if (problem) p.status |= kStatusDecodeProblem;
      std::string_view view = *own;
      m = message(view, own, index, depth + 1);
    }
    out_.parts[index].nested = m;
  }

  ParsedMessage& out_;
};

bool is_inline_media(const Part& p) {
  const auto& t = p.content_type->type;
  return t == "image" || t == "audio" || t == "video";
}

bool has_name(const Part& p) {
  return (p.disposition && p.disposition->param("filename")) || (p.content_type && p.content_type->param("name"));
}

// The body lists of RFC 8621 (section 4.1.4), over the part tree.
void body_lists(const ParsedMessage& m, const std::vector<uint32_t>& parts, std::string_view multipart_type,
                bool in_alternative, std::vector<uint32_t>* html, std::vector<uint32_t>* text,
                std::vector<uint32_t>& attachments) {
  std::ptrdiff_t text_length = text ? static_cast<std::ptrdiff_t>(text->size()) : -1;
  std::ptrdiff_t html_length = html ? static_cast<std::ptrdiff_t>(html->size()) : -1;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const Part& part = m.parts[parts[i]];
    bool is_text = part.kind == PartKind::Text, is_html = part.kind == PartKind::Html;
    bool is_inline = !(part.disposition && part.disposition->type == "attachment") &&
                     (is_text || is_html || is_inline_media(part)) &&
                     (i == 0 || (multipart_type != "related" && (is_inline_media(part) || !has_name(part))));
    if (part.kind == PartKind::Multipart) {
      std::string_view sub = part.content_type->subtype ? std::string_view(*part.content_type->subtype) : "";
      body_lists(m, part.children, sub, in_alternative || sub == "alternative", html, text, attachments);
    } else if (is_inline) {
      if (multipart_type == "alternative") {
        if (is_text) text->push_back(parts[i]);
        else if (is_html) html->push_back(parts[i]);
        else attachments.push_back(parts[i]);
        continue;
      }
      if (in_alternative) {
        if (is_text) html = nullptr;
        if (is_html) text = nullptr;
      }
      if (text) text->push_back(parts[i]);
      if (html) html->push_back(parts[i]);
      if ((!text || !html) && is_inline_media(part)) attachments.push_back(parts[i]);
    } else {
      attachments.push_back(parts[i]);
    }
  }
  if (multipart_type == "alternative" && text && html) {
    if (text_length == static_cast<std::ptrdiff_t>(text->size()) &&
        html_length != static_cast<std::ptrdiff_t>(html->size()))
      for (auto k = static_cast<std::size_t>(html_length); k < html->size(); ++k) text->push_back((*html)[k]);
    if (html_length == static_cast<std::ptrdiff_t>(html->size()) &&
        text_length != static_cast<std::ptrdiff_t>(text->size()))
      for (auto k = static_cast<std::size_t>(text_length); k < text->size(); ++k) html->push_back((*text)[k]);
  }
}

}  // namespace

std::string_view header_name_text(HeaderName name) {
  auto n = static_cast<std::size_t>(name);
  return n < std::size(kNames) ? kNames[n] : std::string_view();
}

HeaderName header_name_of(std::string_view text) {
  for (std::size_t i = 0; i < std::size(kNames); ++i)
    if (equal_ignoring_ascii_case(text, kNames[i])) return static_cast<HeaderName>(i);
  return HeaderName::Other;
}

std::string_view Header::name_text() const {
  return name == HeaderName::Other ? std::string_view(raw_name) : header_name_text(name);
}

const Header* Part::header(HeaderName name) const {
  for (auto it = headers.rbegin(); it != headers.rend(); ++it)
    if (it->name == name) return &*it;
  return nullptr;
}

std::optional<std::string_view> ContentType::param(std::string_view attribute) const {
  for (const auto& [k, v] : params)
    if (k == attribute) return std::string_view(v);
  return std::nullopt;
}

bool ContentType::is(std::string_view t, std::string_view s) const { return type == t && subtype == s; }

std::string_view ParsedMessage::buffer_of(const Part& part) const {
  const auto& buf = messages[part.message].buffer;
  return buf ? std::string_view(*buf) : std::string_view(raw);
}

std::string_view ParsedMessage::raw_body(const Part& part) const {
  std::string_view buf = buffer_of(part);
  std::size_t start = std::min<std::size_t>(part.offset_body, buf.size());
  std::size_t end = std::clamp<std::size_t>(part.offset_end, start, buf.size());
  return buf.substr(start, end - start);
}

std::string ParsedMessage::decoded_body(const Part& part, std::size_t limit) const {
  std::string_view raw = raw_body(part);
  if (raw.size() > limit) raw = raw.substr(0, limit);
  switch (part.encoding) {
    case TransferEncoding::Base64: return decode_base64(raw);
    case TransferEncoding::QuotedPrintable: return decode_quoted_printable(raw);
    default: return std::string(raw);
  }
}

std::size_t ParsedMessage::decoded_size(const Part& part) const {
  if (part.kind == PartKind::Multipart) return 0;
  if (part.encoding == TransferEncoding::None) return raw_body(part).size();
  if (part.encoding == TransferEncoding::Base64) return scan_base64(raw_body(part)).size;
  return decoded_body(part).size();
}

std::string ParsedMessage::body_text(const Part& part, std::size_t limit) const {
  std::string bytes = decoded_body(part, limit);
  std::optional<std::string_view> charset;
  if (part.content_type) charset = part.content_type->param("charset");
  std::string out;
  charset_to_utf8(charset.value_or(""), bytes, out);
  return out;
}

ParsedMessage parse_message(std::string raw) {
  ParsedMessage out;
  out.raw = std::move(raw);
  Builder b(out);
  std::string_view view = out.raw;
  b.message(view, nullptr, std::nullopt, 0);
  for (Message& m : out.messages) {
    std::vector<uint32_t> html, text, attachments;
    body_lists(out, {m.root_part}, "mixed", false, &html, &text, attachments);
    m.html_body = std::move(html);
    m.text_body = std::move(text);
    m.attachments = std::move(attachments);
  }
  return out;
}

}  // namespace generic::email::mime
