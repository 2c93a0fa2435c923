// The Sieve script writer: per script, in batch order, one reservation
// commit and one object batch:
//   read the text from the target's blob store (cut to the recorded size;
//     a missing blob is a failed object and nothing is written)
//   compile it with the stage's compiler (a script that does not compile is
//     written without a program and reported)
//   store the text as a blob of its own (reserve, then write unless present)
//   write the record with its index items, remove the reservation and, when
//     the blob was written now, mark it stored; commit
#include <fmt/format.h>

#include "model/blob.h"
#include "model/records/v016/mail.h"
#include "adapter_v1/store_error.h"
#include "platform/hash/blake3.h"
#include "platform/try.h"
#include "target_v1/write_context.h"
#include "target_v1/writer/write_decoded.h"
#include "v1/common/core.h"
#include "v1/common/server.h"
#include "v1/common/storage/blob.h"
#include "v1/email/archived_values.h"
#include "v1/email/index_items.h"
#include "v1/sieve/case_map.h"
#include "v1/sieve/program.h"

namespace target_v1::mail {
namespace {

using v1::common::storage::IndexItem;
namespace item = v1::common::storage::item;
constexpr uint64_t kSieveBlobHold = 60;

std::vector<IndexItem> sieve_items_of(v1::store::ByteView archive) {
  auto items = sieve_script_items(archive);
  return items ? std::move(*items) : std::vector<IndexItem>{};
}

std::expected<void, std::string> check_sieve_archive(v1::store::ByteView payload) {
  auto view = v1::email::ArchivedSieveScript::view(payload);
  if (!view) return std::unexpected(view.error().to_string());
  return {};
}

model::Result<void> write_one_script(writer::WriteContext& context, const v1::common::Core& core,
                                     const v1::store::BlobStore& blobs,
                                     const model::records::v016::SieveScript& script, uint32_t document_id) {
  auto read = blobs.get_blob(v1::store::ByteView(script.blob_hash.data(), script.blob_hash.size()), core.blob.keys,
                             v1::store::BlobRange::whole());
  if (!read) return std::unexpected(adapter_v1::from_v1_store(std::move(read.error())));
  if (!*read) {
    context.items.push_back(writer::report_item(
        model::Collection::SieveScript, document_id,
        fmt::format("sieve script blob {} is missing", model::blob_hash_hex(script.blob_hash)), model::ReportCategory::Failed,
        model::Severity::Error));
    return {};
  }
  v1::store::Bytes text = std::move(**read);
  if (text.size() > script.size) text.resize(script.size);
  const std::string_view text_view(reinterpret_cast<const char*>(text.data()), text.size());

  v1::email::SieveScriptValue value;
  value.name = script.name;
  value.size = static_cast<uint32_t>(text.size());
  auto compiled = core.scripts.user_compiler.compile(text_view);
  if (!compiled) {
    context.items.push_back(writer::report_item(
        model::Collection::SieveScript, document_id,
        fmt::format("sieve script does not compile in v1 and stays inactive until fixed: {}",
                    compiled.error().to_string()),
        model::ReportCategory::Changed, model::Severity::Warning));
  } else {
    value.bytes = v1::sieve::to_blob(*compiled);
  }
  if (script.vacation) {
    v1::email::SieveScriptValue::Record record;
    record.first = script.vacation->from_date;
    record.second = script.vacation->to_date;
    record.texts[0] = script.vacation->subject;
    record.texts[1] = script.vacation->text_body;
    record.texts[2] = script.vacation->html_body;
    value.record = std::move(record);
  }

  const auto digest = platform::hash::blake3(std::span<const uint8_t>(text.data(), text.size()));
  v1::store::BlobHash hash{};
  std::copy(digest.begin(), digest.end(), hash.begin());
  auto put = v1::common::storage::blob::reserve_and_put(context.store, blobs, core.blob.email, context.account_id,
                                                        text, hash, kSieveBlobHold,
                                                        v1::common::storage::blob::unix_now());
  if (!put) return std::unexpected(adapter_v1::from_v1_store(std::move(put.error())));
  value.blob_hash = put->blob_id;

  TW_TRY(auto existing, writer::read_existing(context, model::Collection::SieveScript, document_id));
  writer::ObjectWriteBatch batch = writer::new_batch(context.byte_budget, context.account_id);
  writer::select_object(batch, model::Collection::SieveScript, document_id);

  auto archive = v1::email::archive_value(value);
  if (!archive) {
    return std::unexpected(adapter_v1::from_v1_store(
        v1::store::Error(v1::trc::StoreEvent::DeserializeError).caused_by(TW_TRC_LOCATION).reason(archive.error())));
  }
  std::vector<IndexItem> new_items = sieve_items_of(*archive);
  if (existing) {
    const v1::store::Archive stored_copy = *existing;
    TW_TRY(auto opened, writer::open_existing(std::move(*existing), v1::store::archived_root::kSieveScript,
                                         check_sieve_archive));
    writer::assert_existing(batch, stored_copy);
    const v1::store::ByteView payload(opened.archive.payload);
    writer::update_index_items(batch, context.principal, sieve_items_of(payload.first(
                                                              opened.root_offset + v1::store::archived_root::kSieveScript)),
                               std::move(new_items));
  } else {
    writer::insert_index_items(batch, context.principal, std::move(new_items));
  }
  if (auto stored = v1::email::serialize(value, batch.batch); !stored) {
    return std::unexpected(adapter_v1::from_v1_store(std::move(stored.error())));
  }
  batch.batch.with_account_id(context.account_id);
  batch.batch.clear(put->reservation.key());
  if (put->written) batch.batch.set(v1::store::BlobLink{hash, v1::store::BlobLink::Target::None, 0}, {});
  writer::finish_object(batch, text.size());
  return writer::commit(context.store, batch);
}

}  // namespace

v1::store::Result<std::vector<IndexItem>> sieve_script_items(v1::store::ByteView archive) {
  TW_TRY(const auto view, v1::email::ArchivedSieveScript::view(archive));
  std::vector<IndexItem> items = v1::email::sieve_script_index_items(view);
  if (!items.empty()) {
    if (auto* name = std::get_if<item::Index>(&items.front())) {
      const std::string lower = v1::sieve::unicode_lowercase(view.name());
      name->value = v1::common::storage::IndexValue::bytes(v1::store::Bytes(lower.begin(), lower.end()));
    }
  }
  return items;
}

model::Result<void> write_sieve_scripts(writer::WriteContext& context,
                                        const std::vector<model::SourceObject>& objects) {
  if (objects.empty()) return {};
  const v1::common::Core* core = context.server.core.get();
  if (core == nullptr || !core->storage.blob) {
    return std::unexpected(model::Error::fatal("the v1 blob store of the server stage is not available"));
  }
  for (const model::SourceObject& object : objects) {
    TW_TRY(auto script, writer::decoded_record<model::records::v016::SieveScript>(object, model::Collection::SieveScript));
    TW_CHECK(write_one_script(context, *core, *core->storage.blob, *script, object.document_id));
  }
  return {};
}

}  // namespace target_v1::mail
