// Script functions over the message being filtered: its current part's
// headers, classification, size and the script's variable names.
#include <algorithm>

#include "generic/email/mime/message.h"
#include "generic/email/mime/received.h"
#include "generic/filetype/file_type.h"
#include "generic/image/sniff.h"
#include "platform/text/ascii.h"
#include "platform/text/utf8.h"
#include "v016/common/scripts/functions/functions.h"
#include "v016/common/scripts/functions/message_content.h"

namespace v016::common::scripts::functions {

namespace mime = generic::email::mime;

namespace {

bool is_header_name_text(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_';
  });
}

// buffer[start, end) is valid UTF-8 (false when it lies outside the buffer).
bool valid_span(std::string_view buffer, std::uint32_t start, std::uint32_t end) {
  if (start > end || end > buffer.size()) return false;
  return platform::text::is_valid_utf8(buffer.substr(start, end - start));
}

std::optional<std::string_view> named_param(const mime::Header* header, std::string_view attribute) {
  if (header == nullptr) return std::nullopt;
  const auto* type = std::get_if<mime::ContentType>(&header->value);
  if (type == nullptr) return std::nullopt;
  for (const auto& [name, value] : type->params)
    if (name == attribute) return std::string_view(value);
  return std::nullopt;
}

enum class HostForm : std::uint8_t { Any, Name, Ip };

Variable host_value(const std::optional<mime::ReceivedHostValue>& host, HostForm form) {
  if (!host) return Variable();
  if (const auto* name = std::get_if<std::string>(&*host)) return form == HostForm::Ip ? Variable() : Variable::from_str(*name);
  if (form == HostForm::Name) return Variable();
  return Variable::from_string(mime::received_ip_text(std::get<mime::ReceivedIp>(*host)));
}

Variable optional_text(const std::optional<std::string>& text) { return text ? Variable::from_str(*text) : Variable(); }

// The field `name` of a Received header ("from", "by.ip", "date.raw" ...);
// names are exact.
Variable received_field(const mime::Received& r, std::string_view name) {
  const auto& from = r.from ? r.from : r.helo;
  if (name == "from") return host_value(from, HostForm::Any);
  if (name == "from.name") return host_value(from, HostForm::Name);
  if (name == "from.ip") return host_value(from, HostForm::Ip);
  if (name == "ip") return r.from_ip ? Variable::from_string(mime::received_ip_text(*r.from_ip)) : Variable();
  if (name == "iprev") return optional_text(r.from_iprev);
  if (name == "by") return host_value(r.by, HostForm::Any);
  if (name == "by.name") return host_value(r.by, HostForm::Name);
  if (name == "by.ip") return host_value(r.by, HostForm::Ip);
  if (name == "for") return optional_text(r.for_address);
  if (name == "with") return r.with ? Variable::from_str(mime::received_protocol_name(*r.with)) : Variable();
  if (name == "tls") return r.tls_version ? Variable::from_str(mime::received_tls_name(*r.tls_version)) : Variable();
  if (name == "cipher") return optional_text(r.tls_cipher);
  if (name == "id") return optional_text(r.id);
  if (name == "ident") return optional_text(r.ident);
  if (name == "date") return r.date ? Variable(mime::received_timestamp(*r.date)) : Variable();
  if (name == "date.raw") return r.date ? Variable::from_string(mime::received_date_text(*r.date)) : Variable();
  return Variable();
}

bool listed(const std::vector<std::uint32_t>& list, std::size_t index) {
  return std::find(list.begin(), list.end(), index) != list.end();
}

}  // namespace

const mime::Part* current_part(const Context& context) {
  if (context.message == nullptr || context.current_part >= context.message->parts.size()) return nullptr;
  return &context.message->parts[context.current_part];
}

std::string part_content(const mime::ParsedMessage& message, const mime::Part& part) {
  switch (part.kind) {
    case mime::PartKind::Text:
    case mime::PartKind::Html: return message.body_text(part);
    case mime::PartKind::Binary:
    case mime::PartKind::InlineBinary: return message.decoded_body(part);
    case mime::PartKind::Message: {
      if (!part.nested || *part.nested >= message.messages.size()) return {};
      const auto root = message.messages[*part.nested].root_part;
      if (root >= message.parts.size()) return {};
      const mime::Part& first = message.parts[root];
      std::string_view buffer = message.buffer_of(first);
      if (first.offset_header > first.offset_end || first.offset_end > buffer.size()) return {};
      return std::string(buffer.substr(first.offset_header, first.offset_end - first.offset_header));
    }
    case mime::PartKind::Multipart: return {};
  }
  return {};
}

Variable fn_is_header_utf8_valid(const Context& context, std::vector<Variable> args) {
  const mime::Part* part = current_part(context);
  if (part == nullptr) return Variable::boolean(true);
  const std::string_view buffer = context.message->buffer_of(*part);
  const auto name_text = args[0].to_string();
  const std::string_view name = name_text.view();
  if (!is_header_name_text(name)) return Variable::boolean(valid_span(buffer, part->offset_header, part->offset_body));
  const mime::HeaderName known = mime::header_name_of(name);
  for (const mime::Header& header : part->headers) {
    const bool same = known != mime::HeaderName::Other
                          ? header.name == known
                          : header.name == mime::HeaderName::Other &&
                                platform::text::equal_ignoring_ascii_case(header.raw_name, name);
    if (same && !valid_span(buffer, header.offset_start, header.offset_end)) return Variable::boolean(false);
  }
  return Variable::boolean(true);
}

Variable fn_received_part(const Context& context, std::vector<Variable> args) {
  const auto index = static_cast<std::uint64_t>(args[0].to_integer());
  const auto name = args[1].to_string();
  const mime::Part* part = current_part(context);
  if (part == nullptr) return Variable();
  // Indexes 0 and 1 both name the first Received header.
  const std::uint64_t wanted = index == 0 ? 0 : index - 1;
  std::uint64_t seen = 0;
  for (const mime::Header& header : part->headers) {
    if (header.name != mime::HeaderName::Received) continue;
    if (seen++ != wanted) continue;
    const std::string_view buffer = context.message->buffer_of(*part);
    if (header.offset_start > header.offset_end || header.offset_end > buffer.size()) return Variable();
    return received_field(mime::parse_received(buffer.substr(header.offset_start, header.offset_end - header.offset_start)),
                          name.view());
  }
  return Variable();
}

Variable fn_img_metadata(const Context& context, std::vector<Variable> args) {
  const mime::Part* part = current_part(context);
  if (part == nullptr) return Variable();
  const auto property = args[0].to_string();
  const std::string content = part_content(*context.message, *part);
  if (property.view() == "type") {
    const auto type = generic::image::sniff_image_type(content);
    return type ? Variable::from_str(generic::image::image_type_name(*type)) : Variable();
  }
  const auto size = generic::image::image_size(content);
  if (!size) return Variable();
  auto integer = [](std::uint64_t v) { return Variable(static_cast<std::int64_t>(v)); };
  if (property.view() == "width") return integer(size->width);
  if (property.view() == "height") return integer(size->height);
  if (property.view() == "area") {
    std::uint64_t area = 0;
    if (__builtin_mul_overflow(size->width, size->height, &area)) area = UINT64_MAX;
    return integer(area);
  }
  if (property.view() == "dimension") {
    std::uint64_t sum = 0;
    if (__builtin_add_overflow(size->width, size->height, &sum)) sum = UINT64_MAX;
    return integer(sum);
  }
  return Variable();
}

Variable fn_detect_file_type(const Context& context, std::vector<Variable> args) {
  const mime::Part* part = current_part(context);
  if (part == nullptr) return Variable();
  const auto format = args[0].to_string();
  const auto type = generic::filetype::detect_file_type(part_content(*context.message, *part));
  if (!type) return Variable();
  return Variable::from_str(format.view() == "ext" ? type->extension : type->mime_type);
}

Variable fn_attachment_name(const Context& context, std::vector<Variable>) {
  const mime::Part* part = current_part(context);
  if (part == nullptr) return Variable();
  if (auto name = named_param(part->header(mime::HeaderName::ContentDisposition), "filename"))
    return Variable::from_str(*name);
  if (auto name = named_param(part->header(mime::HeaderName::ContentType), "name")) return Variable::from_str(*name);
  return Variable();
}

Variable fn_is_attachment(const Context& context, std::vector<Variable>) {
  if (current_part(context) == nullptr) return Variable::boolean(false);
  return Variable::boolean(listed(context.message->root().attachments, context.current_part));
}

Variable fn_is_body(const Context& context, std::vector<Variable>) {
  if (current_part(context) == nullptr) return Variable::boolean(false);
  const mime::Message& root = context.message->root();
  return Variable::boolean(listed(root.text_body, context.current_part) ||
                           listed(root.html_body, context.current_part));
}

Variable fn_is_encoding_problem(const Context& context, std::vector<Variable>) {
  const mime::Part* part = current_part(context);
  return Variable::boolean(part != nullptr && (part->status & mime::kStatusDecodeProblem) != 0);
}

Variable fn_mime_part_len(const Context& context, std::vector<Variable>) {
  const mime::Part* part = current_part(context);
  if (part == nullptr) return Variable(0);
  switch (part->kind) {
    case mime::PartKind::Text:
    case mime::PartKind::Html:
      return Variable(static_cast<std::int64_t>(context.message->body_text(*part).size()));
    case mime::PartKind::Binary:
    case mime::PartKind::InlineBinary:
      return Variable(static_cast<std::int64_t>(context.message->decoded_size(*part)));
    case mime::PartKind::Message:
      return Variable(static_cast<std::int64_t>(part_content(*context.message, *part).size()));
    case mime::PartKind::Multipart: return Variable(0);
  }
  return Variable(0);
}

Variable fn_var_names(const Context& context, std::vector<Variable>) {
  Variable::List names;
  if (context.variables != nullptr) {
    names.reserve(context.variables->size());
    for (const auto& entry : *context.variables) names.push_back(Variable::from_str(entry.first));
  }
  return names;
}

}  // namespace v016::common::scripts::functions
