#include "source_v016/global_queue.h"

#include <cstring>

#include "generic/trc/location.h"
#include "platform/codec/fixed.h"
#include "source_v016/field_reader.h"
#include "v016/store/archive.h"
#include "v016/store/archive_access.h"

namespace source_v016 {
namespace {

using records::FieldReader;
using v016::store::ByteView;

model::ServerResponse server_response(FieldReader& r, std::size_t at) {
  model::ServerResponse out;
  out.text_0 = r.boxed_text(at);
  out.short_8 = r.u16(at + 8);
  out.short_10 = r.u16(at + 10);
  out.byte_12 = r.u8(at + 12);
  out.text_16 = r.boxed_text(at + 16);
  return out;
}

model::DeliveryError delivery_error(FieldReader& r, std::size_t at) {
  model::DeliveryError out;
  out.text = r.boxed_text(at);
  out.kind = static_cast<model::DeliveryErrorKind>(r.tag(at + 8, 8));
  switch (out.kind) {
    case model::DeliveryErrorKind::UnexpectedResponse:
      out.payload = server_response(r, at + 12);
      break;
    case model::DeliveryErrorKind::RateLimited:
    case model::DeliveryErrorKind::ConcurrencyLimited:
      break;
    default:
      out.payload = r.boxed_text(at + 12);
      break;
  }
  return out;
}

model::RecipientStatus recipient_status(FieldReader& r, std::size_t at) {
  switch (r.tag(at, 3)) {
    case 1:
      return {model::RecipientStatus::Completed{server_response(r, at + 4)}};
    case 2:
      return {model::RecipientStatus::TemporaryFailure{delivery_error(r, at + 4)}};
    case 3:
      return {model::RecipientStatus::PermanentFailure{delivery_error(r, at + 4)}};
    default:
      return {model::RecipientStatus::Scheduled{}};
  }
}

model::QueuedRecipient recipient(FieldReader& r, std::size_t at) {
  model::QueuedRecipient out;
  out.address = r.boxed_text(at);
  out.number_8 = r.u64(at + 8);
  out.count_16 = r.u32(at + 16);
  out.number_24 = r.u64(at + 24);
  out.count_32 = r.u32(at + 32);
  out.flag_40 = r.tag(at + 40, 1) == 1;
  out.count_44 = r.u32(at + 44);
  out.number_48 = r.u64(at + 48);
  out.number_56 = r.u64(at + 56);
  out.status = recipient_status(r, at + 64);
  if (r.option(at + 112)) out.orcpt = r.boxed_text(at + 116);
  return out;
}

// Copies the message whose root lies at `root`; none when a read fell
// outside the payload or met a value the layout does not allow.
std::optional<model::QueuedMessage> read_message(FieldReader& r, std::size_t root, uint64_t id) {
  model::QueuedMessage out;
  out.id = id;
  out.number_0 = r.u64(root);
  const ByteView hash = r.raw(root + 8, 32);
  if (hash.size() == 32) std::memcpy(out.blob_hash.data(), hash.data(), 32);
  out.return_path = r.boxed_text(root + 40);
  const FieldReader::Items recipients = r.list(root + 48, 128);
  out.recipients.reserve(std::min<std::size_t>(recipients.count, 1024));
  for (std::size_t i = 0; i < recipients.count && r.ok(); ++i) out.recipients.push_back(recipient(r, recipients.at(i)));
  if (r.tag(root + 56, 1) == 0) {
    std::array<uint8_t, 4> v4{};
    const ByteView b = r.raw(root + 57, 4);
    if (b.size() == 4) std::memcpy(v4.data(), b.data(), 4);
    out.received_from_ip = v4;
  } else {
    std::array<uint8_t, 16> v6{};
    const ByteView b = r.raw(root + 57, 16);
    if (b.size() == 16) std::memcpy(v6.data(), b.data(), 16);
    out.received_from_ip = v6;
  }
  out.short_74 = r.u16(root + 74);
  out.number_80 = r.u64(root + 80);
  if (r.option(root + 88)) out.env_id = r.boxed_text(root + 92);
  out.short_100 = r.u16(root + 100);
  out.number_104 = r.u64(root + 104);
  const FieldReader::Items keys = r.list(root + 112, 24);
  out.quota_keys.reserve(std::min<std::size_t>(keys.count, 1024));
  for (std::size_t i = 0; i < keys.count && r.ok(); ++i) {
    model::QuotaKey key;
    key.kind = r.tag(keys.at(i), 2);
    key.bytes = r.byte_list(keys.at(i) + 4);
    out.quota_keys.push_back(std::move(key));
  }
  if (!r.ok()) return std::nullopt;
  return out;
}

v016::store::Error queue_access_failed(ByteView payload) {
  using v016::trc::Key;
  using v016::trc::Value;
  return v016::store::Error(v016::trc::StoreEvent::DeserializeError)
      .ctx(Key::Value, Value::from_bytes(payload))
      .ctx(Key::Details, Value::fixed("Archive access failed"))
      .caused_by(TW_TRC_LOCATION)
      .ctx(Key::Reason, Value::fixed("failed without error information"));
}

}  // namespace

std::expected<model::QueuedMessage, std::string> decode_queued_message(uint64_t id, ByteView stored) {
  auto archive = v016::store::Archive::unpack(stored);
  if (!archive) return std::unexpected(archive.error().to_string());
  // Refuses a trusted payload shorter than the root and an untrusted one
  // that fails validation, with the store's errors.
  auto root = archive->access(v016::store::ArchivedType::QueuedMessage);
  if (!root) return std::unexpected(root.error().to_string());
  const ByteView payload = archive->payload.view();
  FieldReader reader(payload);
  std::optional<model::QueuedMessage> message = read_message(reader, root->offset, id);
  if (!message) return std::unexpected(queue_access_failed(payload).to_string());
  for (model::QuotaKey& key : message->quota_keys) {
    if (key.kind == 2) continue;
    if (key.bytes.size() < 16) return std::unexpected(std::string("short quota key"));
    key.numbers = {platform::codec::decode_fixed_be<uint64_t>(key.bytes.data()),
                   platform::codec::decode_fixed_be<uint64_t>(key.bytes.data() + 8)};
    key.bytes.clear();
  }
  return std::move(*message);
}

}  // namespace source_v016
