// The archived form of MessageMetadata; the layout is in metadata_archive.h.
#include "v1/email/metadata_archive.h"

#include <fmt/format.h>

#include "platform/codec/fixed.h"
#include "platform/text/utf8.h"
#include "v1/types/archived_string.h"

namespace v1::email {
namespace {

using platform::codec::decode_fixed_le;
using v1::store::Bytes;
using v1::store::ByteView;

constexpr std::size_t kSlotOffsets[7] = {42, 50, 58, 66, 74, 82, 90};
constexpr std::size_t kElementSizes[7] = {kMessageSize, kPartSize, kHeaderSize, 4, kAddressSize, kTextRefSize,
                                          kPairSize};
constexpr std::size_t kTextField = 98;

void u8(Bytes& o, uint8_t v) { o.push_back(v); }
void u16(Bytes& o, uint16_t v) { platform::codec::put_fixed_le(o, v); }
void u32(Bytes& o, uint32_t v) { platform::codec::put_fixed_le(o, v); }
void ref(Bytes& o, TextRef r) {
  u32(o, r.offset);
  u16(o, r.length);
}
void range(Bytes& o, ListRange r) {
  u32(o, r.start);
  u16(o, r.count);
}
void address_field_metadata_archive(Bytes& o, const AddressField& f) {
  range(o, f.range);
  u32(o, f.last_start);
}

void put_message(Bytes& o, const MetadataMessage& m) {
  range(o, m.parts);
  u32(o, m.root_part);
  u32(o, m.parent_part);
  range(o, m.text_body);
  range(o, m.html_body);
  range(o, m.attachments);
  u8(o, m.date_present ? 1 : 0);
  u16(o, m.date.year);
  for (uint8_t b : {m.date.month, m.date.day, m.date.hour, m.date.minute, m.date.second, m.date.zone_hours,
                    m.date.zone_minutes})
    u8(o, b);
  ref(o, m.date_text);
  ref(o, m.subject);
  for (const auto* f : {&m.from, &m.sender, &m.reply_to, &m.to, &m.cc, &m.bcc}) address_field_metadata_archive(o, *f);
  range(o, m.in_reply_to);
  range(o, m.message_id);
}

void put_part(Bytes& o, const MetadataPart& p) {
  u32(o, p.offset_header);
  u32(o, p.offset_body);
  u32(o, p.offset_end);
  u32(o, p.message);
  range(o, p.headers);
  range(o, p.sub);
  u32(o, p.decoded_size);
  u32(o, p.lines);
  ref(o, p.content_type);
  ref(o, p.content_subtype);
  range(o, p.content_params);
  ref(o, p.disposition);
  ref(o, p.disposition_subtype);
  range(o, p.disposition_params);
  for (TextRef r : {p.content_id, p.description, p.transfer_encoding, p.location, p.md5}) ref(o, r);
  range(o, p.language);
  u16(o, p.flags);
}

// A little-endian reader over one element.
struct In {
  const uint8_t* p;
  uint8_t u8() { return *p++; }
  uint16_t u16() {
    auto v = decode_fixed_le<uint16_t>(p);
    p += 2;
    return v;
  }
  uint32_t u32() {
    auto v = decode_fixed_le<uint32_t>(p);
    p += 4;
    return v;
  }
  TextRef ref() {
    TextRef r;
    r.offset = u32();
    r.length = u16();
    return r;
  }
  ListRange range() {
    ListRange r;
    r.start = u32();
    r.count = u16();
    return r;
  }
  AddressField address_field() {
    AddressField f;
    f.range = range();
    f.last_start = u32();
    return f;
  }
};

MetadataMessage read_message(In in) {
  MetadataMessage m;
  m.parts = in.range();
  m.root_part = in.u32();
  m.parent_part = in.u32();
  m.text_body = in.range();
  m.html_body = in.range();
  m.attachments = in.range();
  m.date_present = in.u8() != 0;
  m.date.year = in.u16();
  m.date.month = in.u8();
  m.date.day = in.u8();
  m.date.hour = in.u8();
  m.date.minute = in.u8();
  m.date.second = in.u8();
  m.date.zone_hours = in.u8();
  m.date.zone_minutes = in.u8();
  m.date_text = in.ref();
  m.subject = in.ref();
  for (auto* f : {&m.from, &m.sender, &m.reply_to, &m.to, &m.cc, &m.bcc}) *f = in.address_field();
  m.in_reply_to = in.range();
  m.message_id = in.range();
  return m;
}

MetadataPart read_part(In in) {
  MetadataPart p;
  p.offset_header = in.u32();
  p.offset_body = in.u32();
  p.offset_end = in.u32();
  p.message = in.u32();
  p.headers = in.range();
  p.sub = in.range();
  p.decoded_size = in.u32();
  p.lines = in.u32();
  p.content_type = in.ref();
  p.content_subtype = in.ref();
  p.content_params = in.range();
  p.disposition = in.ref();
  p.disposition_subtype = in.ref();
  p.disposition_params = in.range();
  for (auto* r : {&p.content_id, &p.description, &p.transfer_encoding, &p.location, &p.md5}) *r = in.ref();
  p.language = in.range();
  p.flags = in.u16();
  return p;
}

}  // namespace

std::size_t archive_capacity(const MessageMetadata& m, std::size_t extra) {
  return 116 + kMessageSize * m.messages.size() + kPartSize * m.parts.size() + kHeaderSize * m.headers.size() +
         4 * m.part_ids.size() + kAddressSize * m.addresses.size() + kTextRefSize * m.text_refs.size() +
         kPairSize * m.params.size() + m.text.size() + extra;
}

std::expected<void, std::string> archive_metadata(const MessageMetadata& m, Bytes& out) {
  if (m.text.size() >= v1::types::kMaxArchivedString)
    return std::unexpected(fmt::format("string of {} bytes is too long to archive", m.text.size()));
  const std::size_t base = out.size();
  std::size_t starts[7];
  starts[0] = out.size();
  for (const auto& x : m.messages) put_message(out, x);
  starts[1] = out.size();
  for (const auto& x : m.parts) put_part(out, x);
  starts[2] = out.size();
  for (const auto& h : m.headers) {
    u8(out, h.id);
    u32(out, h.name_start);
    u32(out, h.value_start);
    u32(out, h.value_end);
  }
  starts[3] = out.size();
  for (uint32_t id : m.part_ids) u32(out, id);
  starts[4] = out.size();
  for (const auto& a : m.addresses) {
    ref(out, a.name);
    ref(out, a.address);
    u16(out, a.group);
  }
  starts[5] = out.size();
  for (TextRef r : m.text_refs) ref(out, r);
  starts[6] = out.size();
  for (const auto& p : m.params) {
    ref(out, p.name);
    ref(out, p.value);
  }
  const std::size_t text_pos = out.size();
  if (m.text.size() > 8) out.insert(out.end(), m.text.begin(), m.text.end());
  const std::size_t root = out.size();
  if (root + kRootSize - base > 0x7FFFFFFF) return std::unexpected(std::string("archive offset out of range"));
  out.insert(out.end(), m.blob_hash.begin(), m.blob_hash.end());
  u32(out, m.raw_header_size);
  ref(out, m.preview);
  const std::size_t counts[7] = {m.messages.size(),  m.parts.size(),     m.headers.size(), m.part_ids.size(),
                                 m.addresses.size(), m.text_refs.size(), m.params.size()};
  for (int i = 0; i < 7; ++i) {
    std::size_t slot = root + kSlotOffsets[i];
    u32(out, static_cast<uint32_t>(static_cast<int32_t>(static_cast<int64_t>(starts[i]) - static_cast<int64_t>(slot))));
    u32(out, static_cast<uint32_t>(counts[i]));
  }
  if (auto r = v1::types::put_archived_string(out, m.text, root + kTextField, text_pos); !r) return r;
  return {};
}

ArchivedMetadata::Slot ArchivedMetadata::list(int index) const {
  const std::size_t slot = root_ + kSlotOffsets[index];
  auto rel = static_cast<int32_t>(decode_fixed_le<uint32_t>(buf_.data() + slot));
  uint32_t count = decode_fixed_le<uint32_t>(buf_.data() + slot + 4);
  int64_t pos = static_cast<int64_t>(slot) + rel;
  return Slot{pos < 0 ? SIZE_MAX : static_cast<std::size_t>(pos), count, pos >= 0};
}

template <class T, class F>
std::optional<T> ArchivedMetadata::element(int list_index, std::size_t size, std::size_t i, F&& read) const {
  Slot s = list(list_index);
  if (!s.valid || i >= s.count) return std::nullopt;
  std::size_t at = s.pos + i * size;
  if (at > buf_.size() || size > buf_.size() - at) return std::nullopt;
  return read(In{buf_.data() + at});
}

std::array<uint8_t, 32> ArchivedMetadata::blob_hash() const {
  std::array<uint8_t, 32> h{};
  std::copy_n(buf_.data() + root_, 32, h.begin());
  return h;
}
uint32_t ArchivedMetadata::raw_header_size() const { return decode_fixed_le<uint32_t>(buf_.data() + root_ + 32); }
TextRef ArchivedMetadata::preview() const { return In{buf_.data() + root_ + 36}.ref(); }

std::optional<MetadataMessage> ArchivedMetadata::message(std::size_t i) const {
  return element<MetadataMessage>(0, kMessageSize, i, read_message);
}
std::optional<MetadataPart> ArchivedMetadata::part(std::size_t i) const {
  return element<MetadataPart>(1, kPartSize, i, read_part);
}
std::optional<MetadataHeader> ArchivedMetadata::header(std::size_t i) const {
  return element<MetadataHeader>(2, kHeaderSize, i, [](In in) {
    MetadataHeader h;
    h.id = in.u8();
    h.name_start = in.u32();
    h.value_start = in.u32();
    h.value_end = in.u32();
    return h;
  });
}

std::optional<std::string_view> ArchivedMetadata::text() const {
  auto s = v1::types::read_archived_string(buf_, root_ + kTextField);
  if (!s) return std::nullopt;
  return std::string_view(reinterpret_cast<const char*>(buf_.data()) + s->first, s->second);
}

std::optional<std::string_view> ArchivedMetadata::text_of(TextRef r) const {
  auto pool = text();
  if (!pool || !r.present() || r.offset > pool->size() || r.length > pool->size() - r.offset) return std::nullopt;
  return pool->substr(r.offset, r.length);
}

MessageMetadata ArchivedMetadata::to_native() const {
  MessageMetadata m;
  m.blob_hash = blob_hash();
  m.raw_header_size = raw_header_size();
  m.preview = preview();
  for (std::size_t i = 0; auto x = message(i); ++i) m.messages.push_back(*x);
  for (std::size_t i = 0; auto x = part(i); ++i) m.parts.push_back(*x);
  for (std::size_t i = 0; auto x = header(i); ++i) m.headers.push_back(*x);
  for (std::size_t i = 0; auto x = element<uint32_t>(3, 4, i, [](In in) { return in.u32(); }); ++i)
    m.part_ids.push_back(*x);
  for (std::size_t i = 0; auto x = element<MetadataAddress>(4, kAddressSize, i, [](In in) {
                            MetadataAddress a;
                            a.name = in.ref();
                            a.address = in.ref();
                            a.group = in.u16();
                            return a;
                          });
       ++i)
    m.addresses.push_back(*x);
  for (std::size_t i = 0; auto x = element<TextRef>(5, kTextRefSize, i, [](In in) { return in.ref(); }); ++i)
    m.text_refs.push_back(*x);
  for (std::size_t i = 0; auto x = element<TextPair>(6, kPairSize, i, [](In in) {
                            TextPair p;
                            p.name = in.ref();
                            p.value = in.ref();
                            return p;
                          });
       ++i)
    m.params.push_back(*x);
  if (auto t = text()) m.text = std::string(*t);
  return m;
}

std::expected<void, std::string> ArchivedMetadata::validate(ByteView buf) {
  if (buf.size() < kRootSize) return std::unexpected(std::string("root out of bounds"));
  const std::size_t root = buf.size() - kRootSize;
  std::size_t prev_end = 0;
  for (int i = 0; i < 7; ++i) {
    const std::size_t slot = root + kSlotOffsets[i];
    auto rel = static_cast<int32_t>(decode_fixed_le<uint32_t>(buf.data() + slot));
    uint64_t count = decode_fixed_le<uint32_t>(buf.data() + slot + 4);
    int64_t start = static_cast<int64_t>(slot) + rel;
    if (start < 0 || static_cast<uint64_t>(start) > buf.size())
      return std::unexpected(fmt::format("list {} starts outside the buffer", i));
    if (static_cast<uint64_t>(start) < prev_end) return std::unexpected(fmt::format("list {} overlaps the list before", i));
    uint64_t end = static_cast<uint64_t>(start) + count * kElementSizes[i];
    if (end > root) return std::unexpected(fmt::format("list {} runs into the root", i));
    if (i == 0)
      for (uint64_t k = 0; k < count; ++k)
        if (buf[static_cast<std::size_t>(start) + k * kMessageSize + 32] > 1)
          return std::unexpected(std::string("invalid date flag"));
    prev_end = static_cast<std::size_t>(end);
  }
  const std::size_t field = root + kTextField;
  auto s = v1::types::read_archived_string(buf, field);
  if (!s) return std::unexpected(std::string("text pool out of bounds"));
  if ((buf[field] & 0xC0) == 0x80 && (s->first < prev_end || s->first + s->second > root))
    return std::unexpected(std::string("text pool out of bounds"));
  if (!platform::text::is_valid_utf8(buf.subspan(s->first, s->second)))
    return std::unexpected(std::string("text pool is not valid UTF-8"));
  return {};
}

}  // namespace v1::email
