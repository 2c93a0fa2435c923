// MessageMetadata::from_parsed. The pool is filled in a fixed order (tail
// facts, preview, message fields part by part, then part fields), which
// decides what is still stored when the pool runs full.
#include <algorithm>
#include <limits>

#include "platform/text/ascii.h"
#include "platform/text/utf8.h"
#include "v1/email/metadata.h"
#include "v1/email/metadata_text.h"
#include "v1/email/mime.h"

namespace v1::email {
namespace {

using mime::HeaderName;
using mime::HeaderValue;
using platform::text::equal_ignoring_ascii_case;

uint32_t saturate(uint64_t v) { return v > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(v); }
uint16_t count16(std::size_t n) { return static_cast<uint16_t>(std::min<std::size_t>(n, kMaxListCount)); }
bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

struct ContentRefs {
  TextRef type, subtype;
  ListRange params;
};

constexpr std::size_t kTypeRoom = 127;

ContentRefs store_content_type(MessageMetadata& m, MetadataText& t, const mime::ContentType& ct,
                               std::initializer_list<std::string_view> priority) {
  ContentRefs out;
  out.type = t.append(ct.type, kTypeRoom);
  if (ct.subtype) {
    t.append("/", kTypeRoom);
    out.subtype = t.append(*ct.subtype, kTypeRoom);
  } else {
    out.subtype = t.absent();
  }
  std::vector<bool> seen(priority.size(), false);
  auto priority_index = [&](std::string_view attr) -> std::optional<std::size_t> {
    std::size_t i = 0;
    for (auto name : priority) {
      if (!seen[i] && attr == name) return i;
      ++i;
    }
    return std::nullopt;
  };
  const std::size_t start = m.params.size();
  for (const auto& [attr, value] : ct.params) {
    auto pi = priority_index(attr);
    if (m.params.size() >= kMaxParams && !pi) continue;
    TextPair pair;
    if (pi) {
      seen[*pi] = true;
      pair.name = t.append(attr, kTypeRoom);
      pair.value = t.append(value, kTypeRoom);
    } else {
      pair.name = t.append(attr);
      pair.value = t.append(value);
    }
    m.params.push_back(pair);
  }
  out.params = ListRange{saturate(start), count16(m.params.size() - start)};
  return out;
}

void collect_addresses(MessageMetadata& m, MetadataText& t, const HeaderValue& value, std::size_t limit) {
  auto* list = std::get_if<mime::AddressList>(&value);
  if (!list) return;
  auto text_or_absent = [&](const std::optional<std::string>& s) { return s ? t.append(*s) : t.absent(); };
  for (std::size_t i = 0; i < list->size() && m.addresses.size() < limit;) {
    const mime::Address& a = (*list)[i++];
    if (!a.group_members) {
      m.addresses.push_back({text_or_absent(a.name), text_or_absent(a.address), 0});
      continue;
    }
    std::size_t head = m.addresses.size();
    m.addresses.push_back({text_or_absent(a.name), t.absent(), 0x8000});
    std::size_t members = std::min<std::size_t>(*a.group_members, list->size() - i);
    std::size_t pushed = 0;
    for (; pushed < members && m.addresses.size() < limit; ++pushed) {
      const mime::Address& member = (*list)[i + pushed];
      m.addresses.push_back({text_or_absent(member.name), text_or_absent(member.address), 0});
    }
    m.addresses[head].group = static_cast<uint16_t>(0x8000 + std::min<std::size_t>(pushed, 0x7FFF));
    i += members;
  }
}

bool is_trim_byte(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

std::string date_text(std::string_view raw) {
  while (!raw.empty() && is_trim_byte(raw.front())) raw.remove_prefix(1);
  while (!raw.empty() && is_trim_byte(raw.back())) raw.remove_suffix(1);
  std::string lossy = platform::text::lossy_utf8(raw);
  std::erase_if(lossy, [](char c) { return c == '\r' || c == '\n'; });
  return lossy;
}

std::optional<std::string> preview_of(const mime::ParsedMessage& parsed, const mime::Part& part, bool whole) {
  if (part.kind == mime::PartKind::Text) {
    if (whole) return mime::preview_text(parsed.body_text(part));
    const std::size_t raw = parsed.raw_body(part).size();
    for (std::size_t window = 288;; window *= 4) {
      std::string text = parsed.body_text(part, window);
      std::size_t visible = text.size() - static_cast<std::size_t>(std::count(text.begin(), text.end(), '\r'));
      if (window >= raw || visible > 256) return mime::preview_text(text);
    }
  }
  if (part.kind == mime::PartKind::Html) return mime::preview_html(parsed.body_text(part));
  return std::nullopt;
}

// The last header of a name among a part's headers ("content-md5" is not a
// name the parser knows, so it is matched by its text).
const mime::Header* last_named(const mime::Part& p, HeaderName name, std::string_view text = {}) {
  for (auto it = p.headers.rbegin(); it != p.headers.rend(); ++it) {
    if (name != HeaderName::Other ? it->name == name
                                  : it->name == HeaderName::Other && equal_ignoring_ascii_case(it->raw_name, text))
      return &*it;
  }
  return nullptr;
}

}  // namespace

TextRef MetadataText::absent() const { return TextRef{saturate(m_.text.size()), TextRef::kAbsent}; }

TextRef MetadataText::append(std::string_view text, std::size_t min_room) {
  std::string& pool = m_.text;
  std::size_t room = pool.size() >= kMaxPool ? 0 : kMaxPool - pool.size();
  room = std::max(std::min<std::size_t>(room, kMaxListCount), min_room);
  std::size_t cut = text.size();
  if (cut > room) {
    cut = room;
    while (cut > 0 && is_continuation(text[cut])) --cut;
  }
  if (!text.empty() && cut == 0) return absent();
  TextRef ref{saturate(pool.size()), static_cast<uint16_t>(cut)};
  pool.append(text.substr(0, cut));
  return ref;
}

TextRef MetadataText::append_bracketed(std::string_view text) {
  if (m_.text.size() > kMaxPool - 1)
    return TextRef{saturate(m_.text.size()), text.empty() ? uint16_t{0} : TextRef::kAbsent};
  m_.text.push_back('<');
  TextRef ref = append(text);
  if (m_.text.size() <= kMaxPool - 1) m_.text.push_back('>');
  return ref;
}

bool MetadataText::push_list_item(std::string_view text, std::size_t index, bool bracketed) {
  if (m_.text_refs.size() >= kMaxTextRefs) return false;
  TextRef ref;
  if (bracketed) {
    if (index != 0 && m_.text.size() <= kMaxPool - 1) m_.text.push_back(' ');
    ref = append_bracketed(text);
  } else {
    ref = append(text);
  }
  if (!ref.present()) return false;
  m_.text_refs.push_back(ref);
  return true;
}

std::optional<ListRange> MetadataText::collect_list(const HeaderValue& value, bool bracketed) {
  const std::size_t start = m_.text_refs.size();
  std::size_t pushed = 0;
  bool empty_list = false;
  if (auto* t = std::get_if<std::string>(&value)) {
    pushed = push_list_item(*t, 0, bracketed) ? 1 : 0;
  } else if (auto* l = std::get_if<mime::TextList>(&value)) {
    empty_list = l->empty();
    for (std::size_t i = 0; i < l->size() && push_list_item((*l)[i], i, bracketed); ++i) ++pushed;
  }
  if (pushed == 0 && !empty_list) return std::nullopt;
  return ListRange{saturate(start), count16(pushed)};
}

TextRef MetadataText::store_last(const HeaderValue& value) {
  if (auto* t = std::get_if<std::string>(&value)) return append(*t);
  if (auto* l = std::get_if<mime::TextList>(&value); l && !l->empty()) return append(l->back());
  return absent();
}

std::string_view MessageMetadata::text_of(TextRef ref) const {
  if (!ref.present() || ref.offset > text.size() || ref.length > text.size() - ref.offset) return {};
  return std::string_view(text).substr(ref.offset, ref.length);
}

MessageMetadata::Built MessageMetadata::from_parsed(const mime::ParsedMessage& parsed, Prefix prefix,
                                                    const std::array<uint8_t, 32>& blob_hash) {
  Built out;
  MessageMetadata& m = out.metadata;
  MetadataText t(m);
  const auto& parts = parsed.parts;
  const auto& messages = parsed.messages;
  const mime::Message& root = messages.front();
  const mime::Part* root_part = root.root_part < parts.size() ? &parts[root.root_part] : nullptr;

  // 1. Tail and header size.
  const uint64_t b = root_part ? root_part->offset_body : 0;
  out.tail.assign(prefix.bytes);
  if (b <= parsed.raw.size()) out.tail.append(parsed.raw, 0, b);
  m.raw_header_size = static_cast<uint32_t>(b);
  m.blob_hash = blob_hash;

  m.messages.reserve(std::min(messages.size(), kMaxParts));
  m.parts.reserve(std::min(parts.size(), kMaxParts));
  m.text.reserve(std::min<std::size_t>(b / 8, kMaxPool) + 320);

  // 2. Preview.
  const std::vector<uint32_t>* list = !root.text_body.empty() ? &root.text_body
                                      : !root.html_body.empty() ? &root.html_body
                                                                : nullptr;
  if (list && list->front() < parts.size()) {
    auto p = preview_of(parsed, parts[list->front()], list == &root.html_body);
    if (p) {
      std::size_t room = m.text.size() >= kMaxPool ? 0 : kMaxPool - m.text.size();
      if (p->size() <= std::min(room, kMaxListCount)) m.preview = t.append(*p);
    }
  }

  // 3. Grouping the parts by message.
  std::vector<std::size_t> counts(messages.size(), 0);
  for (const auto& p : parts)
    if (p.message < messages.size()) ++counts[p.message];
  std::vector<std::size_t> next(messages.size(), 0), ends(messages.size(), 0);
  std::size_t total = 0;
  for (std::size_t i = 0; i < messages.size(); ++i) {
    next[i] = total;
    total += counts[i];
    ends[i] = std::min(total, kMaxParts);
  }
  std::vector<std::optional<uint32_t>> new_index(parts.size());
  std::vector<std::optional<uint32_t>> parser_index(std::min(total, kMaxParts));
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (parts[i].message >= messages.size()) continue;
    std::size_t pos = next[parts[i].message]++;
    if (pos >= kMaxParts) continue;
    new_index[i] = static_cast<uint32_t>(pos);
    parser_index[pos] = static_cast<uint32_t>(i);
  }
  auto mapped = [&](uint32_t parser) -> uint32_t {
    return parser < new_index.size() && new_index[parser] ? *new_index[parser] : kNoPart;
  };
  auto append_ids = [&](const std::vector<uint32_t>& ids) {
    const std::size_t start = m.part_ids.size();
    for (uint32_t id : ids) {
      if (m.part_ids.size() - start >= kMaxListCount) break;
      if (uint32_t n = mapped(id); n != kNoPart) m.part_ids.push_back(n);
    }
    return ListRange{saturate(start), count16(m.part_ids.size() - start)};
  };

  // 4. Message records.
  std::size_t prev_end = 0;
  for (std::size_t i = 0; i < messages.size(); ++i) {
    const mime::Message& msg = messages[i];
    MetadataMessage rec;
    std::size_t end = std::max(ends[i], prev_end);
    rec.parts = ListRange{saturate(prev_end), count16(end - prev_end)};
    prev_end = end;
    rec.root_part = mapped(msg.root_part);
    rec.parent_part = msg.parent_part ? mapped(*msg.parent_part) : kNoPart;
    rec.text_body = append_ids(msg.text_body);
    rec.html_body = append_ids(msg.html_body);
    rec.attachments = append_ids(msg.attachments);
    m.messages.push_back(rec);
  }

  // 5. Part records.
  for (std::size_t ni = 0; ni < parser_index.size(); ++ni) {
    MetadataPart rec;
    if (!parser_index[ni]) {
      m.parts.push_back(rec);
      continue;
    }
    const mime::Part& p = parts[*parser_index[ni]];
    MetadataMessage& msg = m.messages[p.message];
    const bool first = ni == msg.parts.start;
    const std::string_view buffer = parsed.buffer_of(p);
    const uint64_t base = messages[p.message].buffer ? 0 : prefix.bytes.size();

    // 5.1 Headers.
    const std::size_t hstart = m.headers.size();
    if (ni == 0)
      for (std::size_t k = 0; k < prefix.headers.size() && k < kMaxListCount; ++k) m.headers.push_back(prefix.headers[k]);
    for (const auto& h : p.headers) {
      if (m.headers.size() >= kMaxListCount) break;
      m.headers.push_back(MetadataHeader{header_name_id(h.name_text()), saturate(h.offset_field + base),
                                         saturate(h.offset_start + base), saturate(h.offset_end + base)});
    }
    rec.headers = ListRange{saturate(hstart), count16(m.headers.size() - hstart)};

    // 5.3 Message fields.
    if (first) {
      if (const auto* h = last_named(p, HeaderName::Date)) {
        if (auto* d = std::get_if<mime::DateTime>(&h->value)) {
          msg.date_present = true;
          msg.date = CompactDate{d->year, d->month, d->day, d->hour, d->minute, d->second, d->tz_hour,
                                 static_cast<uint8_t>(std::min<uint8_t>(d->tz_minute, 127) | (d->tz_west ? 0x80 : 0))};
        } else {
          std::size_t from = std::min<std::size_t>(h->offset_start, buffer.size());
          std::size_t to = std::clamp<std::size_t>(h->offset_end, from, buffer.size());
          msg.date_text = t.append(date_text(buffer.substr(from, to - from)));
        }
      }
      if (const auto* h = last_named(p, HeaderName::Subject)) {
        if (auto* s = std::get_if<std::string>(&h->value)) msg.subject = t.append(*s);
        else if (auto* l = std::get_if<mime::TextList>(&h->value); l && !l->empty()) msg.subject = t.append(l->back());
      }
      auto ids = [&](HeaderName name) {
        const auto* h = last_named(p, name);
        if (!h) return kNoIdList;
        if (std::holds_alternative<std::string>(h->value) || std::holds_alternative<mime::TextList>(h->value))
          return t.collect_list(h->value, true).value_or(kNoIdList);
        return ListRange{saturate(m.text_refs.size()), 0};
      };
      msg.message_id = ids(HeaderName::MessageId);
      msg.in_reply_to = ids(HeaderName::InReplyTo);
      std::pair<HeaderName, AddressField*> fields[] = {{HeaderName::From, &msg.from}, {HeaderName::Sender, &msg.sender},
                                                       {HeaderName::ReplyTo, &msg.reply_to}, {HeaderName::To, &msg.to},
                                                       {HeaderName::Cc, &msg.cc}, {HeaderName::Bcc, &msg.bcc}};
      for (auto [name, field] : fields) {
        const std::size_t l = m.addresses.size();
        const std::size_t limit = std::min<std::size_t>(l, 32767) + 32767;
        std::vector<const mime::Header*> hs;
        for (const auto& h : p.headers)
          if (h.name == name) hs.push_back(&h);
        field->last_start = 0;
        for (std::size_t k = 0; k < hs.size(); ++k) {
          if (hs.size() > 1 && k + 1 == hs.size()) field->last_start = saturate(m.addresses.size() - l);
          collect_addresses(m, t, hs[k]->value, limit);
        }
        field->range = ListRange{saturate(l), count16(m.addresses.size() - l)};
      }
    }

    // 5.4 Kind-specific fields.
    if (p.kind == mime::PartKind::Multipart) {
      rec.sub = append_ids(p.children);
    } else {
      if (p.kind == mime::PartKind::Message && p.nested) rec.sub = ListRange{*p.nested, 0};
      rec.decoded_size = saturate(parsed.decoded_size(p));
      if (p.offset_body <= p.offset_end && p.offset_end <= buffer.size()) {
        auto body = buffer.substr(p.offset_body, p.offset_end - p.offset_body);
        rec.lines = saturate(static_cast<uint64_t>(std::count(body.begin(), body.end(), '\n')));
      }
    }

    // 5.5 Flags.
    rec.flags = static_cast<uint16_t>((p.status & 0x07) | (p.encoding_unrecognised ? kFlagUnknownEncoding : 0) |
                                      (static_cast<uint16_t>(p.kind) << 8) |
                                      (static_cast<uint16_t>(p.encoding) << 11));

    // 5.6 Content type and disposition, as written in the headers.
    auto entry = [&](HeaderName name) -> const mime::ContentType* {
      const auto* h = last_named(p, name);
      return h ? std::get_if<mime::ContentType>(&h->value) : nullptr;
    };
    if (const auto* ct = entry(HeaderName::ContentType)) {
      auto refs = store_content_type(m, t, *ct, {"charset", "name"});
      rec.content_type = refs.type;
      rec.content_subtype = refs.subtype;
      rec.content_params = refs.params;
    }
    if (const auto* cd = entry(HeaderName::ContentDisposition)) {
      auto refs = store_content_type(m, t, *cd, {"filename"});
      rec.disposition = refs.type;
      rec.disposition_subtype = refs.subtype;
      rec.disposition_params = refs.params;
    }

    // 5.7 Text fields of the part.
    if (const auto* h = last_named(p, HeaderName::ContentId)) {
      if (auto* s = std::get_if<std::string>(&h->value)) rec.content_id = t.append_bracketed(*s);
      else if (auto* l = std::get_if<mime::TextList>(&h->value); l && !l->empty())
        rec.content_id = t.append_bracketed(l->back());
    }
    auto last = [&](HeaderName name, std::string_view text = {}) {
      const auto* h = last_named(p, name, text);
      return h ? t.store_last(h->value) : TextRef{};
    };
    rec.description = last(HeaderName::ContentDescription);
    rec.transfer_encoding = last(HeaderName::ContentTransferEncoding);
    rec.location = last(HeaderName::ContentLocation);
    rec.md5 = last(HeaderName::Other, "content-md5");
    if (const auto* h = last_named(p, HeaderName::ContentLanguage))
      rec.language = t.collect_list(h->value, false).value_or(kNoIdList);

    // 5.8 Offsets.
    rec.offset_header = ni == 0 ? 0 : saturate(p.offset_header + base);
    rec.offset_body = saturate(p.offset_body + base);
    rec.offset_end = saturate(p.offset_end + base);
    rec.message = p.message;
    m.parts.push_back(rec);
  }

  // 6. has_attachment.
  bool any = false;
  for (uint32_t a : root.attachments) {
    if (a >= parts.size()) continue;
    const mime::Part& p = parts[a];
    const auto* h = last_named(p, HeaderName::ContentDisposition);
    const auto* cd = h ? std::get_if<mime::ContentType>(&h->value) : nullptr;
    if (!cd || !equal_ignoring_ascii_case(cd->type, "inline")) {
      out.has_attachment = true;
      break;
    }
    const auto* ch = last_named(p, HeaderName::ContentType);
    const auto* ct = ch ? std::get_if<mime::ContentType>(&ch->value) : nullptr;
    if (p.kind == mime::PartKind::Message ||
        (ct && equal_ignoring_ascii_case(ct->type, "message") &&
         (ct->subtype == "rfc822" || ct->subtype == "global")))
      any = true;
  }
  if (!out.has_attachment) out.has_attachment = any;
  return out;
}

}  // namespace v1::email
