#include "v016/email/message/index/import.h"

#include <algorithm>
#include <limits>
#include <string>
#include <string_view>

#include "generic/email/mime/preview.h"
#include "generic/registry/types/datetime.h"
#include "platform/text/utf8.h"
#include "platform/text/white_space.h"
#include "platform/try.h"
#include "v016/common/storage/index/index_builder.h"
#include "v016/email/index_items.h"
#include "v016/email/message/metadata/build_contents.h"
#include "v016/email/message/metadata/message_metadata.h"
#include "v016/store/archived_mail.h"
#include "v016/store/store_error.h"

namespace v016::email::message::index {
namespace {

namespace mime = generic::email::mime;
using v016::store::Bytes;
using v016::store::ValueClass;
using v016::store::WriteBatch;

constexpr uint8_t kEmailCollection = 0;
constexpr uint8_t kMessageDataProperty = 50;
constexpr uint8_t kMetadataProperty = 71;
constexpr uint8_t kThreadingProperty = 90;
constexpr uint8_t kMetadataMarker = 0xA0;
constexpr uint8_t kEmailIndex = 0;
constexpr std::size_t kMaxVisitedParts = 1000;
// Where the server names a failed message archive, innermost first.
constexpr std::string_view kMessageArchiveLocation = "vendor/v016/crates/email/src/message/index/metadata:243";
constexpr std::string_view kMetadataArchiveLocation = "vendor/v016/crates/email/src/message/index/metadata:248";
constexpr std::string_view kImportLocation = "vendor/v016/crates/email/src/message/import:71";

v016::store::Error import_error(std::string_view details) {
  return v016::store::Error(v016::trc::StoreEvent::UnexpectedError).details(std::string(details));
}

bool is_extra_header_name(std::string_view name) {
  if (name.empty()) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  });
}

// The texts of an identifier header: a text, or each text of a list.
void add_references(const mime::HeaderValue& value, std::vector<HashedText>& out) {
  if (const auto* text = std::get_if<std::string>(&value)) {
    if (!text->empty()) out.push_back(hashed_text(*text));
  } else if (const auto* texts = std::get_if<mime::TextList>(&value)) {
    for (const auto& t : *texts) {
      if (!t.empty()) out.push_back(hashed_text(t));
    }
  }
}

std::string_view subject_text(const mime::HeaderValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  if (const auto* texts = std::get_if<mime::TextList>(&value); texts && !texts->empty()) return texts->front();
  return {};
}

void shift_offsets(mime::ParsedMessage& parsed, uint32_t by) {
  for (auto& part : parsed.parts) {
    // A message parsed from a decoded copy of its enclosing part counts its
    // offsets in that copy, not in the stored bytes.
    if (part.message < parsed.messages.size() && parsed.messages[part.message].buffer) continue;
    part.offset_header += by;
    part.offset_body += by;
    part.offset_end += by;
    for (auto& h : part.headers) {
      h.offset_field += by;
      h.offset_start += by;
      h.offset_end += by;
    }
  }
}

bool listed(const std::vector<uint32_t>& ids, uint32_t id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

struct PreviewAndAttachments {
  std::string preview;
  bool has_attachments = false;
};

// The preview of the first text body (else the first HTML body) and whether
// one of the message's first 1000 parts is an attachment.
PreviewAndAttachments preview_and_attachments(const mime::ParsedMessage& parsed) {
  PreviewAndAttachments out;
  const mime::Message& root = parsed.root();
  std::optional<uint32_t> preview_part;
  if (!root.text_body.empty()) preview_part = root.text_body.front();
  else if (!root.html_body.empty()) preview_part = root.html_body.front();
  std::size_t visited = 0;
  for (uint32_t i = 0; i < parsed.parts.size() && visited < kMaxVisitedParts; ++i) {
    const mime::Part& part = parsed.parts[i];
    if (part.message != 0) continue;
    ++visited;
    switch (part.kind) {
      case mime::PartKind::Text:
      case mime::PartKind::Html:
        if (preview_part == i) {
          const std::string text = parsed.body_text(part);
          out.preview = make_preview(part.kind == mime::PartKind::Html ? mime::preview_html(text) : text);
        }
        if (!listed(root.text_body, i) && !listed(root.html_body, i)) out.has_attachments = true;
        break;
      case mime::PartKind::Binary:
      case mime::PartKind::Message: out.has_attachments = true; break;
      case mime::PartKind::InlineBinary:
      case mime::PartKind::Multipart: break;
    }
  }
  return out;
}

uint64_t import_time() {
  const auto now = generic::registry::types::now_seconds();
  return now < 0 ? 0 : static_cast<uint64_t>(now);
}

}  // namespace

std::optional<std::vector<mime::Header>> parse_extra_headers(v016::store::ByteView block) {
  const std::string_view text(reinterpret_cast<const char*>(block.data()), block.size());
  if (!platform::text::is_valid_utf8(text)) return std::nullopt;
  std::vector<mime::Header> out;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t newline = text.find('\n', start);
    if (newline == std::string_view::npos) return std::nullopt;
    const std::string_view line = text.substr(start, newline - start);
    if (line.empty() || line.front() == ' ' || line.front() == '\t') return std::nullopt;
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const std::string_view name = platform::text::trim_white_space(line.substr(0, colon));
    if (!is_extra_header_name(name)) return std::nullopt;
    mime::Header header;
    header.name = mime::header_name_of(name);
    header.raw_name = std::string(name);
    header.value = std::string(platform::text::trim_white_space(line.substr(colon + 1)));
    header.offset_field = static_cast<uint32_t>(start);
    header.offset_start = static_cast<uint32_t>(start + name.size() + 1);
    header.offset_end = static_cast<uint32_t>(newline + 1);
    out.push_back(std::move(header));
    start = newline + 1;
  }
  return out;
}

ThreadKeys thread_keys(const mime::ParsedMessage& message) {
  ThreadKeys out;
  const mime::Part* root =
      message.messages.empty() || message.root().root_part >= message.parts.size()
          ? nullptr
          : &message.parts[message.root().root_part];
  std::string_view thread;
  if (root) {
    for (const auto& h : root->headers) {
      switch (h.name) {
        case mime::HeaderName::InReplyTo:
        case mime::HeaderName::MessageId:
        case mime::HeaderName::References:
        case mime::HeaderName::ResentMessageId: add_references(h.value, out.references); break;
        default: break;
      }
    }
    for (auto it = root->headers.rbegin(); it != root->headers.rend() && thread.empty(); ++it) {
      if (it->name == mime::HeaderName::Subject) thread = mime::thread_name(subject_text(it->value));
    }
  }
  std::sort(out.references.begin(), out.references.end());
  out.references.erase(std::unique(out.references.begin(), out.references.end()), out.references.end());
  out.thread = hashed_text(thread.empty() ? std::string_view("!") : thread);
  return out;
}

v016::store::Result<ImportedMessage> import_message(mime::ParsedMessage parsed, v016::store::ByteView extra_headers,
                                                    uint64_t received_at, const std::array<uint8_t, 32>& blob_hash) {
  // 1. Extra headers.
  auto extra = parse_extra_headers(extra_headers);
  if (!extra) return std::unexpected(import_error("Invalid extra headers"));
  if (parsed.messages.empty() || parsed.root().root_part >= parsed.parts.size())
    return std::unexpected(import_error("Message without a root part"));
  // Every offset of the stored message must stay a 32-bit number.
  const uint64_t total = uint64_t{extra_headers.size()} + parsed.raw.size();
  if (total > std::numeric_limits<uint32_t>::max())
    return std::unexpected(import_error("Message larger than 4 GiB with its extra headers"));
  const auto extra_length = static_cast<uint32_t>(extra_headers.size());
  ImportedMessage out;
  out.size = static_cast<uint32_t>(total);

  // 2. Threading keys, from the message's own headers.
  out.keys = thread_keys(parsed);

  // 4. Raw header block and offsets.
  const uint32_t root_index = parsed.root().root_part;
  std::vector<uint8_t> raw_headers(extra_headers.begin(), extra_headers.end());
  {
    const mime::Part& root = parsed.parts[root_index];
    if (root.offset_header <= root.offset_body && root.offset_body <= parsed.raw.size())
      raw_headers.insert(raw_headers.end(), parsed.raw.begin() + root.offset_header,
                         parsed.raw.begin() + root.offset_body);
  }
  if (extra_length != 0) shift_offsets(parsed, extra_length);
  {
    mime::Part& root = parsed.parts[root_index];
    auto own = std::move(root.headers);
    root.headers = std::move(*extra);
    root.headers.insert(root.headers.end(), std::make_move_iterator(own.begin()), std::make_move_iterator(own.end()));
    root.offset_header = 0;
  }
  const uint32_t body_offset = parsed.parts[root_index].offset_body - extra_length;

  // 5. Preview and attachments.
  auto [preview, has_attachments] = preview_and_attachments(parsed);

  // 6, 7. Metadata.
  metadata::MessageMetadata& meta = out.metadata;
  meta.contents = metadata::build_contents(std::move(parsed));
  meta.preview = std::move(preview);
  meta.raw_headers = std::move(raw_headers);
  meta.received_at = (received_at & 0x7FFF'FFFF'FFFF'FFFFull) | (has_attachments ? 1ull << 63 : 0);
  meta.blob_hash = blob_hash;
  meta.body_offset = body_offset;
  return out;
}

v016::store::Result<void> build(WriteBatch& batch, IngestedMessage in) {
  TW_TRY(auto imported, import_message(std::move(in.message), in.extra_headers, in.received_at, in.blob_hash));
  const ThreadKeys& keys = imported.keys;
  const metadata::MessageMetadata& meta = imported.metadata;
  const uint32_t size = imported.size;

  // The values that can fail, before anything is appended.
  v016::store::MessageData data;
  data.mailboxes = std::move(in.mailboxes);
  data.keywords = std::move(in.keywords);
  data.thread_id = in.thread_id;
  data.size = size;
  auto message_data = v016::store::encode_message_data(data, in.change_id);
  if (!message_data) {
    return std::unexpected(v016::store::Error(v016::trc::StoreEvent::UnexpectedError)
                               .caused_by(kMessageArchiveLocation)
                               .caused_by(kImportLocation));
  }
  auto metadata_value = meta.archive(kMetadataMarker);
  if (!metadata_value)
    return std::unexpected(std::move(metadata_value.error()).caused_by(kMetadataArchiveLocation).caused_by(kImportLocation));
  Bytes threading;
  threading.reserve(4 + 16 * keys.references.size());
  for (int shift = 24; shift >= 0; shift -= 8) threading.push_back(static_cast<uint8_t>(in.thread_id >> shift));
  for (const auto& r : keys.references) threading.insert(threading.end(), r.begin(), r.end());
  const auto items = message_data_index_items(data, in.indexed_at ? *in.indexed_at : import_time());

  // 3. Selectors.
  if (batch.current_account() != in.account_id) batch.with_account_id(in.account_id);
  if (batch.current_collection() != kEmailCollection) batch.with_collection(kEmailCollection);
  batch.with_document_id(in.document_id);
  // 8. Blob link.
  batch.set(ValueClass::Blob{in.blob_hash, ValueClass::Blob::Document{}}, {});
  // 9. Index items of the message data; none of these kinds can fail.
  for (const auto& item : items) {
    TW_CHECK(v016::common::storage::index::IndexBuilder::apply_item(batch, item, std::numeric_limits<uint32_t>::max(),
                                                                    in.tenant, true));
  }
  // 10, 11. Message data and metadata.
  batch.set(ValueClass::Property{kMessageDataProperty}, std::move(*message_data));
  batch.set(ValueClass::Property{kMetadataProperty}, std::move(*metadata_value));
  // 12. Threading entry.
  batch.set(ValueClass::KeyedProperty{kThreadingProperty, v016::store::ShortBytes::from_term(keys.thread)},
            std::move(threading));
  // 13. Search indexing; the account and document are selected.
  TW_CHECK(v016::common::storage::index::schedule_indexing_task(batch, kEmailIndex, true, in.indexed_at));
  // 14. Blob commit.
  if (in.commit_blob) batch.set(ValueClass::Blob{in.blob_hash, ValueClass::Blob::HashOnly{}}, {});
  return {};
}

}  // namespace v016::email::message::index
