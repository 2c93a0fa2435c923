#include "v1/email/message_data.h"

#include <chrono>

#include "platform/codec/fixed.h"
#include "platform/codec/leb128.h"
#include "platform/text/utf8.h"
#include "v1/email/email_field.h"
#include "v1/utils/codec/leb128.h"

namespace v1::email {
namespace {

using v1::store::Bytes;
using v1::store::ByteView;
using v1::store::Error;
namespace leb = v1::utils::codec;

constexpr std::size_t kChangeIdBytes = 8;
constexpr uint8_t kEmailLog = 0;
constexpr uint8_t kThreadLog = 1;
constexpr uint16_t kEmailCounter = 0;

v1::common::storage::IdRef id_ref(uint32_t number, uint32_t value) {
  switch (number) {
    case 0: return v1::store::DocumentRef::literal(value);
    case 1: return v1::store::DocumentRef::assigned(value);
    default: return std::nullopt;
  }
}

uint64_t unix_seconds_now() {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
  return seconds < 0 ? 0 : uint64_t(seconds);
}

}  // namespace

std::vector<v1::common::storage::IndexItem> MessageData::index_items(uint32_t number, uint32_t thread_id) const {
  namespace item = v1::common::storage::item;
  using v1::common::storage::IndexValue;
  bool special = false;
  std::vector<v1::common::storage::IdRef> mailbox_ids;
  mailbox_ids.reserve(mailboxes.size());
  for (const auto& m : mailboxes) {
    special = special || m.mailbox_id == 1 || m.mailbox_id == 2;
    mailbox_ids.push_back(v1::store::DocumentRef::literal(m.mailbox_id));
  }
  std::vector<v1::common::storage::IndexItem> items;
  items.reserve(6);
  items.emplace_back(item::Value{special ? IndexValue::u64(unix_seconds_now()) : IndexValue::none(),
                                 v1::store::Property{static_cast<uint8_t>(EmailField::SpecialMailboxTime)}});
  items.emplace_back(item::Quota{size});
  items.emplace_back(item::Counter{kEmailCounter});
  items.emplace_back(item::LogItem{kEmailLog, id_ref(number, thread_id)});
  items.emplace_back(item::LogContainerProperty{kThreadLog, {id_ref(number, thread_id)}});
  items.emplace_back(item::LogContainerProperty{kEmailLog, std::move(mailbox_ids)});
  return items;
}

MailboxList::MailboxList(std::initializer_list<MailboxUid> items) {
  reserve(items.size());
  for (const auto& m : items) push_back(m);
}

void MailboxList::reserve(std::size_t n) {
  if (n <= kInline || !heap_.empty()) return;
  heap_.reserve(n);
  heap_.assign(inline_.begin(), inline_.begin() + inline_size_);
  spilled_ = true;
}

void MailboxList::push_back(MailboxUid m) {
  if (!spilled_ && inline_size_ < kInline) {
    inline_[inline_size_++] = m;
    return;
  }
  if (!spilled_) {
    heap_.assign(inline_.begin(), inline_.end());
    spilled_ = true;
  }
  heap_.push_back(m);
}

std::span<const MailboxUid> MailboxList::items() const {
  return spilled_ ? std::span<const MailboxUid>(heap_) : std::span<const MailboxUid>(inline_.data(), inline_size_);
}

bool operator==(const MailboxList& a, const MailboxList& b) {
  auto x = a.items(), y = b.items();
  return std::equal(x.begin(), x.end(), y.begin(), y.end());
}

v1::store::Result<MessageData> MessageData::deserialize(ByteView stored) {
  auto corrupt = [&] { return std::unexpected(Error::corrupted_key({}, stored, TW_TRC_LOCATION)); };
  leb::ByteCursor c = stored;
  MessageData out;
  auto count = leb::leb128_read(c);
  if (!count) return corrupt();
  // Each pair takes two bytes at least: a count beyond that cannot be read.
  if (*count > c.size() / 2) return corrupt();
  out.mailboxes.reserve(static_cast<std::size_t>(*count));
  for (uint64_t i = 0; i < *count; ++i) {
    auto id = leb::leb128_read_u32(c);
    if (!id) return corrupt();
    auto uid = leb::leb128_read_u32(c);
    if (!uid) return corrupt();
    out.mailboxes.push_back({*id, *uid});
  }
  auto thread = leb::leb128_read_u32(c);
  if (!thread) return corrupt();
  auto size = leb::leb128_read_u32(c);
  if (!size) return corrupt();
  auto number = leb::leb128_read(c);
  if (!number) return corrupt();
  auto zz = leb::leb128_read_u32(c);
  if (!zz || c.size() < 4) return corrupt();
  out.thread_id = *thread;
  out.size = *size;
  out.number = *number;
  out.signed_number = static_cast<int32_t>((*zz >> 1) ^ (~(*zz & 1) + 1));
  out.keyword_word = platform::codec::decode_fixed_be<uint32_t>(c.data());
  c = c.subspan(4);
  while (c.size() > kChangeIdBytes) {
    auto text = leb::leb128_read_bytes(c);
    if (!text || !platform::text::is_valid_utf8(*text)) return corrupt();
    out.keywords.emplace_back(text->begin(), text->end());
  }
  if (c.size() != kChangeIdBytes) return corrupt();
  out.change_id = platform::codec::decode_fixed_be<uint64_t>(c.data());
  return out;
}

std::size_t MessageDataValue::size_hint() const {
  std::size_t n = 88;
  for (const auto& k : data.keywords) n += k.size() + 1;
  if (data.mailboxes.size() > 2) n += 8 * (data.mailboxes.size() - 2);
  return n;
}

v1::store::Result<v1::store::CommitValue::Output> MessageDataValue::serialize_at_commit(
    const v1::store::AssignedIds& ids) const {
  std::optional<uint64_t> change = change_id;
  // A batch that was assigned no change id leaves both at their defaults.
  if (!change && (ids.change_id != 0 || !ids.change_ids.empty())) change = ids.change_id;
  if (!change) {
    return std::unexpected(Error(v1::trc::StoreEvent::UnexpectedError)
                               .reason("No change id was allocated for this message")
                               .caused_by(TW_TRC_LOCATION));
  }
  Bytes out;
  out.reserve(size_hint());
  using platform::codec::put_leb128;
  put_leb128(out, data.mailboxes.size());
  uint32_t next = first_uid_index, used = 0;
  for (const auto& m : data.mailboxes) {
    put_leb128(out, m.mailbox_id);
    uint32_t uid = m.uid;
    if (uid == 0 && used < uid_count && next < ids.ids.size()) {
      uid = ids.ids[next++];
      ++used;
    }
    put_leb128(out, uid);
  }
  uint32_t thread = data.thread_id;
  if (thread_id_from_batch && thread_id_index < ids.ids.size()) thread = ids.ids[thread_id_index];
  put_leb128(out, thread);
  put_leb128(out, data.size);
  put_leb128(out, data.number);
  const int32_t n = data.signed_number;
  put_leb128(out, (static_cast<uint32_t>(n) << 1) ^ static_cast<uint32_t>(n >> 31));
  platform::codec::put_u32_be(out, data.keyword_word);
  for (const auto& k : data.keywords) {
    put_leb128(out, k.size());
    out.insert(out.end(), k.begin(), k.end());
  }
  platform::codec::put_u64_be(out, *change);
  return Output{std::move(out), std::nullopt};
}

void set_commit_value(v1::store::WriteBatch& batch, MessageDataValue value) {
  const std::size_t hint = value.size_hint();
  batch.push_value(v1::store::Property{static_cast<uint8_t>(EmailField::MessageData)},
                   v1::store::OpSetAtCommit{std::make_shared<const MessageDataValue>(std::move(value))}, hint);
}

}  // namespace v1::email
