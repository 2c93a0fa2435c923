// The e-mail message writer: the version 1 limits on mailboxes and
// keywords, the raw message and its server-added headers, the received-time
// clamp, and the message's rows through the version 1 metadata builder. With
// write mode 2 a message already stored only gets its keywords and
// mailboxes rewritten.
//
// A message that cannot be stored (its blob is missing, its metadata is
// beyond what version 1 can store) is reported as failed and leaves nothing
// in the batch; the others are written.
#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <string>
#include <unordered_set>

#include "model/records/v016/mail.h"
#include "adapter_v1/store_error.h"
#include "platform/hash/xxh3.h"
#include "platform/try.h"
#include "target_v1/mail/write_message_blob.h"
#include "target_v1/write_context.h"
#include "v1/common/core.h"
#include "v1/common/server.h"
#include "v1/email/email_field.h"
#include "v1/email/message/metadata.h"
#include "v1/email/message_data.h"
#include "v1/email/metadata.h"
#include "v1/email/metadata_row.h"
#include "v1/email/mime.h"
#include "v1/email/thread_name.h"
#include "v1/store/value_key.h"
#include "v1/types/keyword.h"

namespace target_v1::mail {
namespace {

using v1::common::storage::IndexBuilder;
using v1::email::MessageData;
using v1::types::Keyword;
using writer::ObjectWriteBatch;
using writer::WriteContext;
using Kind = model::Explanation::Kind;

constexpr auto kEmailCollection = model::Collection::Email;
constexpr uint64_t kMaxReceivedAt = 4294967295u;
// The keyword bits a keywords-and-mailboxes rewrite keeps from the stored
// value: the two attachment bits and bits 29 to 31.
constexpr uint32_t kKeptKeywordBits = 0xE0028000u;
constexpr uint8_t kMessageDataField = 50;
constexpr uint8_t kMetadataField = static_cast<uint8_t>(v1::email::EmailField::Metadata);
constexpr uint8_t kSortKeysField = static_cast<uint8_t>(v1::email::EmailField::SortKeys);
constexpr uint8_t kThreadNameField = static_cast<uint8_t>(v1::email::EmailField::ThreadName);

uint32_t saturate_to_u32(uint64_t v) {
  return static_cast<uint32_t>(std::min<uint64_t>(v, std::numeric_limits<uint32_t>::max()));
}

struct EmailLimits {
  uint64_t mailboxes = 100;
  uint64_t keywords = 100;
  uint64_t keyword_length = 128;
};

// A message's mailboxes and keywords after the version 1 limits.
struct KeptLists {
  std::vector<v1::email::MailboxUid> mailboxes;
  std::vector<Keyword> keywords;
};

void report_email(WriteContext& context, uint32_t id, std::string message, model::ReportCategory category,
                  model::Severity severity, std::optional<model::Explanation> explanation = std::nullopt) {
  context.items.push_back(
      writer::report_item(kEmailCollection, id, std::move(message), category, severity, std::move(explanation)));
}

KeptLists apply_email_limits(WriteContext& context, const EmailLimits& limits,
                             const model::records::v016::Email& email) {
  KeptLists out;
  const uint32_t id = email.document_id;
  const std::size_t mailbox_count = email.mailboxes.size();
  if (mailbox_count > limits.mailboxes) {
    report_email(context, id,
                 fmt::format("the message is in {} mailboxes, v1 keeps the first {} (raise Email.maxMailboxesPerEmail "
                             "to keep all)",
                             mailbox_count, limits.mailboxes),
                 model::ReportCategory::Truncated, model::Severity::Warning,
                 model::Explanation::with_number(Kind::Mailboxes, saturate_to_u32(limits.mailboxes)));
  }
  const std::size_t keep_mailboxes = std::min<uint64_t>(mailbox_count, limits.mailboxes);
  out.mailboxes.reserve(keep_mailboxes);
  for (std::size_t i = 0; i < keep_mailboxes; ++i) {
    out.mailboxes.push_back({email.mailboxes[i].first, email.mailboxes[i].second});
  }

  std::unordered_set<std::string> seen;
  for (const std::string& text : email.keywords) {
    Keyword keyword = Keyword::parse(text);
    if (keyword.tag() == Keyword::kHasAttachment || keyword.tag() == Keyword::kHasNoAttachment) continue;
    if (!keyword.is_system() && keyword.as_str().size() > limits.keyword_length) {
      report_email(context, id,
                   fmt::format("keyword {} is longer than {} characters and was dropped (raise Email.maxFlagLength to "
                               "keep it)",
                               text, limits.keyword_length),
                   model::ReportCategory::Dropped, model::Severity::Warning,
                   model::Explanation::with_text(Kind::Keyword, text));
      continue;
    }
    std::string identity(1, static_cast<char>(keyword.tag()));
    if (!keyword.is_system()) identity += keyword.as_str();
    if (!seen.insert(std::move(identity)).second) continue;
    out.keywords.push_back(std::move(keyword));
  }
  if (out.keywords.size() > limits.keywords) {
    report_email(context, id,
                 fmt::format("the message has {} keywords, v1 keeps {} (raise Email.maxFlagsPerEmail to keep all)",
                             out.keywords.size(), limits.keywords),
                 model::ReportCategory::Truncated, model::Severity::Warning,
                 model::Explanation::with_number(Kind::Keywords, saturate_to_u32(limits.keywords)));
    out.keywords.erase(out.keywords.begin() + static_cast<std::ptrdiff_t>(limits.keywords), out.keywords.end());
  }
  return out;
}

// The server-added header block and its entries, or none when it cannot be
// taken as a block of header lines.
std::optional<std::vector<v1::email::MetadataHeader>> parse_server_headers(std::string_view block) {
  if (block.empty() || block.front() == ' ' || block.front() == '\t' || block.back() != '\n') return std::nullopt;
  const std::size_t first_line_end = block.find('\n');
  if (block.substr(0, first_line_end).find(':') == std::string_view::npos) return std::nullopt;
  const auto parsed = v1::email::mime::parse_message(std::string(block));
  if (parsed.messages.empty() || parsed.root().root_part >= parsed.parts.size()) return std::nullopt;
  const auto& part = parsed.parts[parsed.root().root_part];
  if (part.headers.empty() || part.headers.front().offset_field != 0 || part.headers.back().offset_end != block.size()) {
    return std::nullopt;
  }
  std::vector<v1::email::MetadataHeader> out;
  out.reserve(part.headers.size());
  for (const auto& h : part.headers) {
    out.push_back({v1::email::header_name_id(h.name_text()), h.offset_field, h.offset_start, h.offset_end});
  }
  return out;
}

model::Result<std::optional<std::pair<MessageData, uint64_t>>> read_stored_message(const WriteContext& context,
                                                                                  uint32_t document_id) {
  using Read = std::pair<MessageData, uint64_t>;
  auto read = context.store.get_value<Read>(
      v1::store::ValueKey{context.account_id, static_cast<uint8_t>(kEmailCollection), document_id,
                          v1::store::Property{kMessageDataField}},
      [](v1::store::ByteView, v1::store::ByteView value) -> v1::store::Result<Read> {
        TW_TRY(auto data, MessageData::deserialize(value));
        return Read{std::move(data), platform::hash::xxh3_64(value)};
      });
  if (!read) return std::unexpected(adapter_v1::from_v1_store(std::move(read.error())));
  return std::move(*read);
}

// Rewrites the keywords and mailboxes of a stored message. The message
// takes the source's change id of the change, as a newly written one does.
void rewrite_keywords_and_mailboxes(WriteContext& context, ObjectWriteBatch& batch, uint32_t document_id,
                                    const MessageData& stored, uint64_t stored_hash, KeptLists kept,
                                    uint64_t change_id) {
  MessageData data = stored;
  data.mailboxes = {};
  data.mailboxes.reserve(kept.mailboxes.size());
  for (const auto& m : kept.mailboxes) data.mailboxes.push_back(m);
  data.keyword_word = stored.keyword_word & kKeptKeywordBits;
  data.keywords.clear();
  for (const Keyword& k : kept.keywords) {
    if (k.is_system()) {
      data.keyword_word |= uint32_t{1} << (k.tag() - 1);
    } else {
      data.keywords.emplace_back(k.as_str());
    }
  }

  writer::select_object(batch, kEmailCollection, document_id);
  const v1::store::ValueClass cls = v1::store::Property{kMessageDataField};
  batch.batch.emit_pending_for_key(cls, true);
  batch.batch.assert_value(cls, v1::store::AssertValue::hash(stored_hash));
  writer::update_index_items(batch, context.principal, stored.index_items(0, stored.thread_id),
                             data.index_items(0, data.thread_id));
  v1::email::MessageDataValue value;
  value.data = std::move(data);
  value.change_id = change_id;
  v1::email::set_commit_value(batch.batch, std::move(value));
  writer::finish_object(batch, ObjectWriteBatch::kObjectWeight);
}

// Takes a stored copy of the message out of the indexes so that it can be
// written afresh.
model::Result<void> remove_stored_message(WriteContext& context, ObjectWriteBatch& batch, uint32_t document_id) {
  TW_TRY(auto stored, read_stored_message(context, document_id));
  if (!stored) return {};
  writer::select_object(batch, kEmailCollection, document_id);
  for (auto& item : stored->first.index_items(0, stored->first.thread_id)) {
    IndexBuilder::apply_item(batch.batch, std::move(item), context.principal.id, context.principal.tenant, false);
  }
  return {};
}

EmailLimits email_limits(const v1::common::Server& server) {
  EmailLimits out;
  if (server.core) {
    out.mailboxes = server.core->email.max_mailboxes_per_email;
    out.keywords = server.core->email.max_flags_per_email;
    out.keyword_length = server.core->email.max_flag_length;
  }
  return out;
}

}  // namespace

model::Result<void> write_emails(WriteContext& context, const std::vector<model::SourceObject>& objects) {
  const EmailLimits limits = email_limits(context.server);
  ObjectWriteBatch batch = writer::new_batch(context.byte_budget, context.account_id);

  static const std::optional<v1::store::BlobStore> kNoBlobStore;
  static const v1::store::BlobKeyRing kNoKeys;
  const MessageBlobSource source{context.kept, context.server.core ? context.server.core->storage.blob : kNoBlobStore,
                                 context.server.core ? context.server.core->blob.keys : kNoKeys};
  std::vector<const model::records::v016::Email*> emails;
  emails.reserve(objects.size());
  for (const auto& object : objects) {
    const auto* email = object.get_if<model::records::v016::Email>();
    if (email == nullptr) {
      return std::unexpected(
          model::Error::fatal("an email object of the batch does not hold a decoded v0.16 email record"));
    }
    emails.push_back(email);
  }
  std::optional<MessageBlobReader> reader;
  if (context.existing != 2) {
    std::vector<model::BlobHash> hashes;
    hashes.reserve(emails.size());
    for (const auto* email : emails) hashes.push_back(email->blob_hash);
    reader.emplace(std::move(hashes), source);
  }

  for (std::size_t i = 0; i < objects.size(); ++i) {
    const model::records::v016::Email& email = *emails[i];
    const uint32_t id = objects[i].document_id;
    std::optional<v1::store::Result<MessageBlob>> blob;
    if (reader) blob = reader->next();

    KeptLists kept = apply_email_limits(context, limits, email);

    if (context.existing == 2) {
      TW_TRY(auto stored, read_stored_message(context, id));
      if (stored) {
        rewrite_keywords_and_mailboxes(context, batch, id, stored->first, stored->second, std::move(kept),
                                        email.change_id);
        continue;
      }
      blob = read_message_blob(email.blob_hash, source);
    }

    if (!*blob) return std::unexpected(adapter_v1::from_v1_store(std::move(blob->error())));
    const MessageBlob& raw = **blob;
    if (raw.missing()) {
      report_email(context, id, fmt::format("message blob {} is missing", model::blob_hash_hex(email.blob_hash)),
                   model::ReportCategory::Failed, model::Severity::Error);
      continue;
    }
    const auto raw_bytes = raw.bytes();
    const std::size_t raw_length = raw_bytes.size();
    const auto parsed = v1::email::mime::parse_message(std::string(raw_bytes.begin(), raw_bytes.end()));

    std::string prefix;
    std::vector<v1::email::MetadataHeader> prefix_headers;
    if (!email.headers.empty()) {
      const std::string_view block(reinterpret_cast<const char*>(email.headers.data()), email.headers.size());
      if (auto entries = parse_server_headers(block)) {
        prefix.assign(block);
        prefix_headers = std::move(*entries);
      } else {
        report_email(context, id, "server-added headers could not be parsed and were dropped",
                     model::ReportCategory::Dropped, model::Severity::Warning,
                     model::Explanation::simple(Kind::ExtraHeaders));
      }
    }

    uint64_t received_at = email.received_at;
    if (received_at > kMaxReceivedAt) {
      report_email(context, id,
                   fmt::format("received time {} is beyond the v1 maximum and was clamped to {}", received_at,
                               kMaxReceivedAt),
                   model::ReportCategory::Clamped, model::Severity::Warning,
                   model::Explanation::simple(Kind::ReceivedAt));
      received_at = kMaxReceivedAt;
    }

    v1::email::message::MessageImport import;
    import.keywords = std::move(kept.keywords);
    import.tenant = context.principal.tenant;
    import.mailboxes = std::move(kept.mailboxes);
    import.message = &parsed;
    import.prefix = std::move(prefix);
    import.prefix_headers = std::move(prefix_headers);
    import.change_id = email.change_id;
    import.received_at = received_at;
    import.blob_hash = email.blob_hash;
    import.account_id = context.account_id;
    import.document_id = id;
    import.thread_id = email.thread_id;

    // A message whose rows version 1 cannot store fails alone; it is
    // checked before anything of it enters the batch.
    auto prepared = v1::email::message::metadata::prepare(import);
    if (!prepared) {
      report_email(context, id, adapter_v1::from_v1_store(std::move(prepared.error())).message(),
                   model::ReportCategory::Failed, model::Severity::Error);
      continue;
    }
    if (context.existing != 0) TW_CHECK(remove_stored_message(context, batch, id));
    v1::email::message::metadata::build_prepared(batch.batch, std::move(import), std::move(*prepared));
    writer::finish_object(batch, raw_length);
  }
  return writer::commit(context.store, batch);
}

model::Result<bool> delete_email(WriteContext& context, ObjectWriteBatch& batch, uint32_t document_id) {
  TW_TRY(auto stored, read_stored_message(context, document_id));
  if (!stored) return false;
  const auto metadata_key = v1::store::ValueKey{context.account_id, static_cast<uint8_t>(kEmailCollection), document_id,
                                                v1::store::AuxProperty{kMetadataField}};
  // The blob and the thread row key of the message, from its metadata row.
  using RowKeys = std::pair<model::BlobHash, std::array<uint8_t, 16>>;
  auto row = context.store.get_value<RowKeys>(
      metadata_key, [](v1::store::ByteView, v1::store::ByteView value) -> v1::store::Result<RowKeys> {
        TW_TRY(const auto opened, v1::email::MetadataRow::unarchive(value));
        TW_TRY(const auto archived, opened.check_archived());
        TW_TRY(const auto headers, opened.raw_headers());
        const v1::store::ByteView header_bytes = std::visit(
            [](const auto& h) { return v1::store::ByteView(h.data(), h.size()); }, headers);
        const auto parsed = v1::email::mime::parse_message(std::string(header_bytes.begin(), header_bytes.end()));
        const auto derived = v1::email::message::derive_headers(parsed);
        return RowKeys{archived.blob_hash(), v1::email::thread_name_hash(derived.thread_name)};
      });
  if (!row) return std::unexpected(adapter_v1::from_v1_store(std::move(row.error())));

  writer::select_object(batch, kEmailCollection, document_id);
  const v1::store::ValueClass cls = v1::store::Property{kMessageDataField};
  batch.batch.emit_pending_for_key(cls, true);
  batch.batch.assert_value(cls, v1::store::AssertValue::hash(stored->second));
  for (auto& item : stored->first.index_items(0, stored->first.thread_id)) {
    IndexBuilder::apply_item(batch.batch, std::move(item), context.principal.id, context.principal.tenant, false);
  }
  batch.batch.clear(cls);
  batch.batch.clear(v1::store::AuxProperty{kMetadataField});
  batch.batch.clear(v1::store::AuxProperty{kSortKeysField});
  if (*row) {
    batch.batch.clear(v1::store::BlobLink{(*row)->first, v1::store::BlobLink::Target::Document, 0});
    batch.batch.clear(v1::store::ValueIndex{kThreadNameField, (*row)->second});
  }
  IndexBuilder::queue_search_index(batch.batch, static_cast<uint8_t>(v1::store::SearchIndex::Email), context.account_id,
                                   false);
  return true;
}

}  // namespace target_v1::mail
