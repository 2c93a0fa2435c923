// Fuzz target: the MIME parser and what the version 1 import derives from
// its result. The input is a raw message. Every offset the parser hands out
// must lie inside the bytes it counts in (a reader of a part or header
// slices by them); the bodies are decoded to text, the previews, header
// texts and thread name are made, and the version 1 metadata row built from
// the message must open again through its reader.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "generic/email/mime/decode.h"
#include "generic/email/mime/parser.h"
#include "generic/email/mime/preview.h"
#include "v1/email/message/metadata.h"
#include "v1/email/metadata_row.h"

namespace {

namespace mime = generic::email::mime;

void mime_fault(const char* what) {
  std::fprintf(stderr, "MIME parser: %s\n", what);
  std::abort();
}

void check_part_offsets(const mime::ParsedMessage& parsed) {
  for (const mime::Part& part : parsed.parts) {
    if (part.message >= parsed.messages.size()) mime_fault("a part names a message that does not exist");
    const std::size_t size = parsed.buffer_of(part).size();
    if (part.offset_header > part.offset_body || part.offset_body > part.offset_end || part.offset_end > size) {
      mime_fault("a part's offsets leave its buffer");
    }
    for (const mime::Header& h : part.headers) {
      if (h.offset_field > h.offset_start || h.offset_start > h.offset_end || h.offset_end > size) {
        mime_fault("a header's offsets leave its buffer");
      }
    }
    for (uint32_t child : part.children) {
      if (child >= parsed.parts.size()) mime_fault("a part names a child that does not exist");
    }
    if (part.nested && *part.nested >= parsed.messages.size()) mime_fault("a part names a nested message that does not exist");
  }
  for (const mime::Message& m : parsed.messages) {
    if (m.root_part >= parsed.parts.size()) mime_fault("a message's root part does not exist");
    for (const auto* list : {&m.text_body, &m.html_body, &m.attachments}) {
      for (uint32_t i : *list) {
        if (i >= parsed.parts.size()) mime_fault("a body list names a part that does not exist");
      }
    }
  }
}

void derive_texts(const mime::ParsedMessage& parsed) {
  const mime::Message& root = parsed.root();
  for (uint32_t i : root.text_body) (void)mime::preview_text(parsed.body_text(parsed.parts[i], 4096));
  for (uint32_t i : root.html_body) (void)mime::preview_html(parsed.body_text(parsed.parts[i], 4096));
  for (uint32_t i : root.attachments) (void)parsed.decoded_size(parsed.parts[i]);
  const mime::Part& part = parsed.parts[root.root_part];
  for (const mime::Header& h : part.headers) {
    const std::string_view raw = parsed.buffer_of(part).substr(h.offset_start, h.offset_end - h.offset_start);
    (void)mime::decode_unstructured(raw);
    if (const auto* text = std::get_if<std::string>(&h.value)) (void)mime::thread_name(*text);
  }
}

void build_metadata_row(const mime::ParsedMessage& parsed) {
  v1::email::message::MessageImport import;
  import.message = &parsed;
  import.account_id = 1;
  import.document_id = 1;
  import.received_at = 1700000000;
  auto prepared = v1::email::message::metadata::prepare(import);
  if (!prepared) return;
  auto row = v1::email::MetadataRow::unarchive(v1::store::ByteView(prepared->row));
  if (!row) mime_fault("the written metadata row does not open");
  if (!row->check_archived()) mime_fault("the written metadata row does not check");
  if (!row->raw_headers()) mime_fault("the written metadata row's headers do not read");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const mime::ParsedMessage parsed = mime::parse_message(std::string(reinterpret_cast<const char*>(data), size));
  if (parsed.messages.empty() || parsed.parts.empty()) mime_fault("a message without a root");
  check_part_offsets(parsed);
  derive_texts(parsed);
  build_metadata_row(parsed);
  return 0;
}
