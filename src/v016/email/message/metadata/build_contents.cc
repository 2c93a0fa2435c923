#include "v016/email/message/metadata/build_contents.h"

#include <deque>
#include <optional>
#include <utility>

#include "platform/text/ascii.h"

namespace v016::email::message::metadata {
namespace {

namespace mime = generic::email::mime;
using platform::text::equal_ignoring_ascii_case;

// The names whose parsed value is kept (by stored number).
bool keeps_header_value(uint8_t number) {
  switch (number) {
    case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 9: case 10: case 11:
    case 13: case 14: case 17: case 18: case 19: case 20: case 21: case 22: case 23: case 30: case 33:
      return true;
    default: return false;
  }
}

MetadataAddress metadata_address(const mime::Address& a) { return MetadataAddress{a.name, a.address}; }

// An address list with group heads becomes groups; addresses outside any
// group are gathered in groups without a name, in their order.
MetadataHeaderValue convert_address_list(const mime::AddressList& list) {
  bool grouped = false;
  for (const auto& a : list) grouped = grouped || a.group_members.has_value();
  if (!grouped) {
    std::vector<MetadataAddress> out;
    out.reserve(list.size());
    for (const auto& a : list) out.push_back(metadata_address(a));
    return out;
  }
  std::vector<MetadataGroup> groups;
  bool loose_open = false;  // the last group gathers addresses outside groups
  for (std::size_t i = 0; i < list.size();) {
    const mime::Address& a = list[i++];
    if (!a.group_members) {
      if (!loose_open) groups.push_back(MetadataGroup{});
      loose_open = true;
      groups.back().addresses.push_back(metadata_address(a));
      continue;
    }
    loose_open = false;
    MetadataGroup group{a.name, {}};
    const std::size_t members = std::min<std::size_t>(*a.group_members, list.size() - i);
    for (std::size_t k = 0; k < members; ++k) group.addresses.push_back(metadata_address(list[i + k]));
    i += members;
    groups.push_back(std::move(group));
  }
  return groups;
}

MetadataHeaderValue convert_header_value(const mime::HeaderValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  if (const auto* texts = std::get_if<mime::TextList>(&value)) return *texts;
  if (const auto* list = std::get_if<mime::AddressList>(&value)) return convert_address_list(*list);
  if (const auto* d = std::get_if<mime::DateTime>(&value)) {
    MetadataDateTime out{d->year, d->month, d->day, d->hour, d->minute, d->second,
                         static_cast<int8_t>(d->tz_west ? -static_cast<int>(d->tz_hour) : d->tz_hour), d->tz_minute};
    return out;
  }
  if (const auto* ct = std::get_if<mime::ContentType>(&value)) {
    MetadataContentType out{ct->type, ct->subtype, {}};
    out.attributes.reserve(ct->params.size());
    for (const auto& [name, text] : ct->params) out.attributes.push_back(MetadataAttribute{name, text});
    return out;
  }
  return std::monostate{};
}

MetadataPartKind metadata_part_kind(mime::PartKind kind) {
  switch (kind) {
    case mime::PartKind::Text: return MetadataPartKind::Text;
    case mime::PartKind::Html: return MetadataPartKind::Html;
    case mime::PartKind::Binary: return MetadataPartKind::Binary;
    case mime::PartKind::InlineBinary: return MetadataPartKind::InlineBinary;
    case mime::PartKind::Multipart: return MetadataPartKind::Multipart;
    case mime::PartKind::Message: return MetadataPartKind::Message;
  }
  return MetadataPartKind::Binary;
}

}  // namespace

uint8_t header_name_number(std::string_view name) {
  for (std::size_t i = 1; i < kHeaderNames.size(); ++i) {
    if (equal_ignoring_ascii_case(kHeaderNames[i], name)) return static_cast<uint8_t>(i);
  }
  return 0;
}

MetadataHeader convert_header(const mime::Header& header) {
  MetadataHeader out;
  // The parser knows only names of the table; any other keeps its spelling.
  out.name = header_name_number(header.name != mime::HeaderName::Other ? mime::header_name_text(header.name)
                                                                        : std::string_view(header.raw_name));
  if (out.name == 0) out.name_text = header.raw_name;
  if (keeps_header_value(out.name)) out.value = convert_header_value(header.value);
  out.offset_field = header.offset_field;
  out.offset_start = static_cast<uint16_t>(header.offset_start - header.offset_field);
  out.offset_end = static_cast<uint16_t>(header.offset_end - header.offset_field);
  return out;
}

std::vector<MessageMetadataContents> build_contents(mime::ParsedMessage parsed) {
  std::vector<MessageMetadataContents> out;
  if (parsed.messages.empty()) return out;
  // Each message's parts, as positions in the parser's list.
  std::vector<std::vector<uint32_t>> parts_of(parsed.messages.size());
  std::vector<uint32_t> local(parsed.parts.size(), 0);
  for (uint32_t i = 0; i < parsed.parts.size(); ++i) {
    const uint32_t m = parsed.parts[i].message;
    if (m >= parts_of.size()) continue;
    local[i] = static_cast<uint32_t>(parts_of[m].size());
    parts_of[m].push_back(i);
  }
  auto local_ids = [&](const std::vector<uint32_t>& ids) {
    std::vector<uint16_t> ids16;
    ids16.reserve(ids.size());
    for (uint32_t id : ids) ids16.push_back(static_cast<uint16_t>(id < local.size() ? local[id] : id));
    return ids16;
  };

  std::deque<uint32_t> queue{0};
  uint32_t queued = 0;
  while (!queue.empty()) {
    const uint32_t m = queue.front();
    queue.pop_front();
    const mime::Message& message = parsed.messages[m];
    MessageMetadataContents entry;
    entry.html_body = local_ids(message.html_body);
    entry.text_body = local_ids(message.text_body);
    entry.attachments = local_ids(message.attachments);
    entry.parts.reserve(parts_of[m].size());
    for (uint32_t index : parts_of[m]) {
      const mime::Part& part = parsed.parts[index];
      MessageMetadataPart record;
      record.kind = metadata_part_kind(part.kind);
      record.headers.reserve(part.headers.size());
      for (const auto& header : part.headers) record.headers.push_back(convert_header(header));
      uint64_t size = 0;
      switch (part.kind) {
        case mime::PartKind::Text:
        case mime::PartKind::Html: size = parsed.body_text(part).size(); break;
        case mime::PartKind::Binary:
        case mime::PartKind::InlineBinary: size = parsed.decoded_size(part); break;
        case mime::PartKind::Multipart: record.children = local_ids(part.children); break;
        case mime::PartKind::Message:
          if (part.nested && *part.nested < parsed.messages.size()) {
            queue.push_back(*part.nested);
            record.message_index = static_cast<uint16_t>(++queued);
            const uint32_t root = parsed.messages[*part.nested].root_part;
            if (root < parsed.parts.size() && parsed.parts[root].offset_end >= parsed.parts[root].offset_header)
              size = parsed.parts[root].offset_end - parsed.parts[root].offset_header;
          } else {
            size = parsed.decoded_size(part);
          }
          break;
      }
      record.size_word = static_cast<uint32_t>(size & 0x1FFFFFFF) |
                         ((part.status & mime::kStatusDecodeProblem) ? (uint32_t{1} << 29) : 0) |
                         (static_cast<uint32_t>(part.encoding) << 30);
      record.offset_header = part.offset_header;
      record.offset_body = part.offset_body;
      record.offset_end = part.offset_end;
      entry.parts.push_back(std::move(record));
    }
    out.push_back(std::move(entry));
  }
  return out;
}

}  // namespace v016::email::message::metadata
