#include "v1/email/message/metadata.h"

#include <algorithm>
#include <limits>

#include "platform/codec/fixed.h"
#include "platform/codec/leb128.h"
#include "v1/common/storage/index_builder.h"
#include "v1/email/message/sort_key.h"
#include "v1/email/metadata_row.h"
#include "v1/email/mime.h"
#include "v1/email/thread_name.h"

namespace v1::email::message {
namespace {

namespace s = v1::store;
using mime::HeaderName;

constexpr std::size_t kMaxSubject = 65534;
constexpr uint8_t kEmailCollection = 0;
constexpr auto kEmailSearchIndex = static_cast<uint8_t>(s::SearchIndex::Email);
using v1::common::storage::IndexBuilder;

const mime::Part& root_part(const mime::ParsedMessage& m) { return m.parts[m.root().root_part]; }

std::string_view subject_text(const mime::HeaderValue& v, bool last_item) {
  if (const auto* t = std::get_if<std::string>(&v)) return *t;
  if (const auto* l = std::get_if<mime::TextList>(&v); l && !l->empty()) return last_item ? l->back() : l->front();
  return {};
}

}  // namespace

int32_t sent_delta(std::optional<int64_t> sent_at, uint64_t received) {
  if (!sent_at) return 0;
  int64_t delta;
  if (__builtin_sub_overflow(*sent_at, static_cast<int64_t>(received), &delta))
    delta = *sent_at < 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
  return static_cast<int32_t>(std::clamp<int64_t>(delta, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

DerivedHeaders derive_headers(const mime::ParsedMessage& message) {
  DerivedHeaders out;
  bool name_found = false, date_seen = false;
  const auto& headers = root_part(message).headers;
  for (auto it = headers.rbegin(); it != headers.rend(); ++it) {
    switch (it->name) {
      case HeaderName::Subject:
        if (!name_found) {
          std::string_view name = mime::thread_name(cut_at_char_boundary(subject_text(it->value, false), kMaxSubject));
          if (!name.empty()) {
            out.thread_name = std::string(name);
            name_found = true;
          }
        }
        break;
      case HeaderName::Date:
        if (!date_seen) {
          date_seen = true;
          if (const auto* d = std::get_if<mime::DateTime>(&it->value)) out.sent_at = d->to_timestamp();
        }
        break;
      case HeaderName::InReplyTo:
      case HeaderName::MessageId:
      case HeaderName::References:
      case HeaderName::ResentMessageId:
        if (const auto* t = std::get_if<std::string>(&it->value)) {
          push_id_hash(*t, out.id_hashes);
        } else if (const auto* l = std::get_if<mime::TextList>(&it->value)) {
          for (const auto& id : *l) push_id_hash(id, out.id_hashes);
        }
        break;
      default: break;
    }
  }
  std::sort(out.id_hashes.begin(), out.id_hashes.end());
  out.id_hashes.erase(std::unique(out.id_hashes.begin(), out.id_hashes.end()), out.id_hashes.end());
  return out;
}

std::string sort_key_row(const mime::ParsedMessage& message) {
  const mime::Part& root = root_part(message);
  auto address_key = [&](HeaderName name) {
    auto a = last_header_address(name, message, root);
    return a ? address_sort_key(a->first, a->second) : std::string();
  };
  std::string from = address_key(HeaderName::From);
  std::string to = address_key(HeaderName::To);
  std::string subject;
  if (const mime::Header* h = root.header(HeaderName::Subject)) {
    std::string_view name = mime::thread_name(subject_text(h->value, true));
    subject = address_sort_key(std::string(name), std::nullopt);
  }
  std::string row;
  row.reserve(3 + from.size() + to.size() + subject.size());
  row.push_back(static_cast<char>(from.size()));
  row.push_back(static_cast<char>(to.size()));
  row.push_back(static_cast<char>(subject.size()));
  row += from;
  row += to;
  row += subject;
  return row;
}

namespace metadata {

s::Result<PreparedMetadata> prepare(const MessageImport& import) {
  auto built = MessageMetadata::from_parsed(*import.message, {import.prefix, import.prefix_headers}, import.blob_hash);
  auto row = write_metadata_row(built.metadata, built.tail);
  if (!row) return std::unexpected(std::move(row.error()).caused_by(TW_TRC_LOCATION).caused_by(TW_TRC_LOCATION));
  return PreparedMetadata{built.has_attachment, std::move(*row)};
}

s::Result<void> build(s::WriteBatch& batch, MessageImport import) {
  auto prepared = prepare(import);
  if (!prepared) return std::unexpected(std::move(prepared.error()));
  build_prepared(batch, std::move(import), std::move(*prepared));
  return {};
}

void build_prepared(s::WriteBatch& batch, MessageImport import, PreparedMetadata prepared) {
  const mime::ParsedMessage& parsed = *import.message;

  // 1. Keywords.
  uint32_t keyword_word = 0;
  std::vector<std::string> custom;
  for (auto& k : import.keywords) {
    if (k.is_system()) keyword_word |= uint32_t{1} << (k.tag() - 1);
    else custom.emplace_back(k.as_str());
  }
  // 2 to 6. Derived values.
  DerivedHeaders derived = derive_headers(parsed);
  const auto thread_hash = thread_name_hash(derived.thread_name);
  const uint64_t received = std::min<uint64_t>(import.received_at, 0xFFFFFFFFu);

  // 7. Selectors.
  batch.with_account_id(import.account_id);
  batch.with_collection(kEmailCollection);
  batch.with_document(import.document_id);

  // 8. Metadata (built by prepare).
  keyword_word |= uint32_t{1} << ((prepared.has_attachment ? v1::types::Keyword::kHasAttachment
                                                           : v1::types::Keyword::kHasNoAttachment) - 1);

  // 9. Blob link.
  s::Bytes length;
  platform::codec::put_leb128(length, parsed.raw.size());
  batch.set(s::BlobLink{import.blob_hash, s::BlobLink::Target::Document, 0}, std::move(length));

  // 10 to 12. Message data and its index entries.
  MessageDataValue value;
  value.change_id = import.change_id;
  for (const auto& m : import.mailboxes) value.data.mailboxes.push_back(m);
  value.data.thread_id = import.thread_id;
  value.data.size = static_cast<uint32_t>(import.prefix.size() + parsed.raw.size());
  value.data.number = received;
  value.data.signed_number = sent_delta(derived.sent_at, received);
  value.data.keyword_word = keyword_word;
  value.data.keywords = std::move(custom);
  for (auto& item : value.data.index_items(0, import.thread_id))
    IndexBuilder::apply_item(batch, std::move(item), v1::common::storage::kNobody, import.tenant, true);
  set_commit_value(batch, std::move(value));

  // 13. Sort keys.
  std::string keys = sort_key_row(parsed);
  batch.set(s::AuxProperty{static_cast<uint8_t>(EmailField::SortKeys)}, s::Bytes(keys.begin(), keys.end()));

  // 14. Metadata row.
  batch.set(s::AuxProperty{static_cast<uint8_t>(EmailField::Metadata)}, std::move(prepared.row));

  // 15. Thread row.
  s::Bytes thread;
  thread.reserve(4 + 16 * derived.id_hashes.size());
  platform::codec::put_u32_be(thread, import.thread_id);
  for (const auto& h : derived.id_hashes) thread.insert(thread.end(), h.begin(), h.end());
  batch.set(s::ValueIndex{static_cast<uint8_t>(EmailField::ThreadName), thread_hash}, std::move(thread));

  // 16, 17. Index queue marker and entry.
  IndexBuilder::queue_search_index(batch, kEmailSearchIndex, import.account_id);

  // 18. Blob commit.
  if (import.commit_blob) batch.set(s::BlobLink{import.blob_hash, s::BlobLink::Target::None, 0}, {});
}

}  // namespace metadata
}  // namespace v1::email::message
