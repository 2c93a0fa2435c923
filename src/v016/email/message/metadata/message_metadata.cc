#include "v016/email/message/metadata/message_metadata.h"

#include "v016/store/archive.h"
#include "v016/store/archive_writer.h"

namespace v016::email::message::metadata {
namespace {

using v016::store::ArchiveWriter;
using v016::store::ListRef;

// The place the version 0.16 server names for a failed metadata archive.
constexpr std::string_view kArchiveLocation = "vendor/v016/crates/store/src/write/serialize:153";

ListRef metadata_text(ArchiveWriter& w, const std::string& text) { return w.boxed(std::string_view(text)); }

std::optional<ListRef> metadata_optional_text(ArchiveWriter& w, const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return metadata_text(w, *text);
}

void put_metadata_optional_text(ArchiveWriter& w, std::size_t at, const std::optional<ListRef>& text) {
  w.put_tag(at, text.has_value());
  if (text) w.put_list(at + 4, *text);
}

ListRef metadata_numbers(ArchiveWriter& w, const std::vector<uint16_t>& numbers) {
  return w.numbers(std::span<const uint16_t>(numbers));
}

ListRef write_metadata_addresses(ArchiveWriter& w, const std::vector<MetadataAddress>& list) {
  std::vector<std::pair<std::optional<ListRef>, std::optional<ListRef>>> texts;
  texts.reserve(list.size());
  for (const auto& a : list) {
    auto name = metadata_optional_text(w, a.name);
    texts.emplace_back(name, metadata_optional_text(w, a.address));
  }
  return w.array(list.size(), 24, 4, [&](std::size_t i, std::size_t at) {
    put_metadata_optional_text(w, at, texts[i].first);
    put_metadata_optional_text(w, at + 12, texts[i].second);
  });
}

// The out-of-line data of a header value; the list or text its payload
// points to, and for a content type its subtype and attributes.
struct ValueRefs {
  ListRef first;
  std::optional<ListRef> subtype;
  ListRef attributes;
};

ValueRefs write_value_data(ArchiveWriter& w, const MetadataHeaderValue& value) {
  ValueRefs r;
  switch (value.index()) {
    case 0: r.first = write_metadata_addresses(w, std::get<0>(value)); break;
    case 1: {
      const auto& groups = std::get<1>(value);
      std::vector<std::pair<std::optional<ListRef>, ListRef>> refs;
      refs.reserve(groups.size());
      for (const auto& g : groups) {
        auto name = metadata_optional_text(w, g.name);
        refs.emplace_back(name, write_metadata_addresses(w, g.addresses));
      }
      r.first = w.array(groups.size(), 20, 4, [&](std::size_t i, std::size_t at) {
        put_metadata_optional_text(w, at, refs[i].first);
        w.put_list(at + 12, refs[i].second);
      });
      break;
    }
    case 2: r.first = metadata_text(w, std::get<2>(value)); break;
    case 3: {
      const auto& texts = std::get<3>(value);
      std::vector<ListRef> refs;
      refs.reserve(texts.size());
      for (const auto& t : texts) refs.push_back(metadata_text(w, t));
      r.first = w.array(texts.size(), 8, 4, [&](std::size_t i, std::size_t at) { w.put_list(at, refs[i]); });
      break;
    }
    case 5: {
      const auto& ct = std::get<5>(value);
      r.first = metadata_text(w, ct.c_type);
      r.subtype = metadata_optional_text(w, ct.c_subtype);
      std::vector<std::pair<ListRef, ListRef>> refs;
      refs.reserve(ct.attributes.size());
      for (const auto& a : ct.attributes) {
        auto name = metadata_text(w, a.name);
        refs.emplace_back(name, metadata_text(w, a.value));
      }
      r.attributes = w.array(ct.attributes.size(), 16, 4, [&](std::size_t i, std::size_t at) {
        w.put_list(at, refs[i].first);
        w.put_list(at + 8, refs[i].second);
      });
      break;
    }
    default: break;
  }
  return r;
}

void put_value(ArchiveWriter& w, std::size_t at, const MetadataHeaderValue& value, const ValueRefs& r) {
  w.put<uint8_t>(at, static_cast<uint8_t>(value.index()));
  switch (value.index()) {
    case 0:
    case 1:
    case 2:
    case 3: w.put_list(at + 4, r.first); break;
    case 4: {
      const auto& d = std::get<4>(value);
      w.put<uint16_t>(at + 2, d.year);
      const uint8_t parts[] = {d.month, d.day, d.hour, d.minute, d.second};
      for (std::size_t i = 0; i < 5; ++i) w.put<uint8_t>(at + 4 + i, parts[i]);
      w.put<int8_t>(at + 9, d.tz_hour);
      w.put<uint8_t>(at + 10, d.tz_minute);
      break;
    }
    case 5:
      w.put_list(at + 4, r.first);
      put_metadata_optional_text(w, at + 12, r.subtype);
      w.put_list(at + 24, r.attributes);
      break;
    default: break;
  }
}

// A part's headers (data, then array) and, for a multipart, its children.
std::pair<ListRef, std::optional<ListRef>> write_part_data(ArchiveWriter& w, const MessageMetadataPart& part) {
  std::vector<std::pair<ListRef, ValueRefs>> refs;
  refs.reserve(part.headers.size());
  for (const auto& h : part.headers) {
    ListRef name;
    if (h.name == 0) name = metadata_text(w, h.name_text);
    refs.emplace_back(name, write_value_data(w, h.value));
  }
  const ListRef headers = w.array(part.headers.size(), 52, 4, [&](std::size_t i, std::size_t at) {
    const auto& h = part.headers[i];
    w.put<uint8_t>(at, h.name);
    if (h.name == 0) w.put_list(at + 4, refs[i].first);
    put_value(w, at + 12, h.value, refs[i].second);
    w.put<uint32_t>(at + 44, h.offset_field);
    w.put<uint16_t>(at + 48, h.offset_start);
    w.put<uint16_t>(at + 50, h.offset_end);
  });
  std::optional<ListRef> children;
  if (part.kind == MetadataPartKind::Multipart) children = metadata_numbers(w, part.children);
  return {headers, children};
}

ListRef write_contents(ArchiveWriter& w, const std::vector<MessageMetadataContents>& contents) {
  struct ContentsRefs {
    ListRef html_body, text_body, attachments, parts;
  };
  std::vector<ContentsRefs> refs(contents.size());
  for (std::size_t c = 0; c < contents.size(); ++c) {
    const auto& entry = contents[c];
    refs[c].html_body = metadata_numbers(w, entry.html_body);
    refs[c].text_body = metadata_numbers(w, entry.text_body);
    refs[c].attachments = metadata_numbers(w, entry.attachments);
    std::vector<std::pair<ListRef, std::optional<ListRef>>> part_refs;
    part_refs.reserve(entry.parts.size());
    for (const auto& part : entry.parts) part_refs.push_back(write_part_data(w, part));
    refs[c].parts = w.array(entry.parts.size(), 36, 4, [&](std::size_t i, std::size_t at) {
      const auto& part = entry.parts[i];
      w.put_list(at, part_refs[i].first);
      w.put<uint8_t>(at + 8, static_cast<uint8_t>(part.kind));
      w.put<uint16_t>(at + 10, part.message_index);
      if (part_refs[i].second) w.put_list(at + 12, *part_refs[i].second);
      w.put<uint32_t>(at + 20, part.size_word);
      w.put<uint32_t>(at + 24, part.offset_header);
      w.put<uint32_t>(at + 28, part.offset_body);
      w.put<uint32_t>(at + 32, part.offset_end);
    });
  }
  return w.array(contents.size(), 32, 4, [&](std::size_t c, std::size_t at) {
    w.put_list(at, refs[c].html_body);
    w.put_list(at + 8, refs[c].text_body);
    w.put_list(at + 16, refs[c].attachments);
    w.put_list(at + 24, refs[c].parts);
  });
}

}  // namespace

v016::store::Result<v016::store::Bytes> MessageMetadata::archive(uint8_t marker) const {
  ArchiveWriter w;
  const ListRef contents_list = write_contents(w, contents);
  const ListRef preview_text = metadata_text(w, preview);
  const ListRef raw = w.boxed(v016::store::ByteView(raw_headers));
  const std::size_t root = w.reserve(72, 8);
  w.put_list(root, contents_list);
  w.put<uint64_t>(root + 8, received_at);
  w.put_bytes(root + 16, blob_hash);
  w.put<uint32_t>(root + 48, body_offset);
  w.put_list(root + 52, preview_text);
  w.put_list(root + 60, raw);
  auto payload = std::move(w).finish();
  if (!payload) {
    // The writer's reason, under the server's own location.
    std::string reason;
    if (const auto* value = payload.error().event().find(v016::trc::Key::Reason)) {
      if (const auto* text = std::get_if<generic::trc::Text>(&value->variant())) reason = std::string(text->view());
    }
    return std::unexpected(v016::store::Error(v016::trc::StoreEvent::DeserializeError)
                               .caused_by(kArchiveLocation)
                               .reason(std::move(reason)));
  }
  return v016::store::Archive::pack(*payload, marker);
}

}  // namespace v016::email::message::metadata
