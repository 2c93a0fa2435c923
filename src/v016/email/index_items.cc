#include "v016/email/index_items.h"

#include <string>

#include "platform/codec/fixed.h"
#include "v016/store/archive_access.h"

namespace v016::email {
namespace {

namespace idx = v016::common::storage::index;
using platform::codec::decode_fixed_le;
using v016::store::ByteView;
using v016::store::ValueClass;

constexpr uint8_t kReceivedStampField = 91;
constexpr uint8_t kSubmissionField = 49;
constexpr uint8_t kSieveNameField = 13;
constexpr uint8_t kEmailLog = 0;
constexpr uint8_t kThreadLog = 1;
constexpr uint8_t kSubmissionLog = 6;
constexpr uint8_t kSieveLog = 7;

MessageDataItems message_items(const std::vector<uint32_t>& mailbox_ids, uint32_t thread_id, uint32_t size,
                               uint64_t now) {
  bool stamped = false;
  for (uint32_t id : mailbox_ids) stamped = stamped || id == 1 || id == 2;
  return {idx::ValueEntry{stamped ? idx::IndexKey::u64_be(now) : idx::IndexKey::none(),
                          ValueClass::Property{kReceivedStampField}},
          idx::Quota{size}, idx::LogItem{kEmailLog, thread_id}, idx::LogContainerProperty{kThreadLog, {thread_id}},
          idx::LogContainerProperty{kEmailLog, mailbox_ids}};
}

SieveScriptItems sieve_items(std::string name, const uint8_t* hash, uint32_t size) {
  idx::BlobLink blob;
  std::copy(hash, hash + 32, blob.hash.begin());
  return {idx::IndexEntry{kSieveNameField, idx::IndexKey::owned(v016::store::Bytes(name.begin(), name.end()))}, blob,
          idx::LogItem{kSieveLog, std::nullopt}, idx::Quota{size}};
}

EmailSubmissionItems submission_items(const std::array<uint32_t, 3>& ids, std::optional<uint64_t> number,
                                      uint8_t status, uint64_t key_number) {
  v016::store::Bytes value;
  value.reserve(21);
  for (uint32_t id : ids) platform::codec::put_u32_be(value, id);
  platform::codec::put_u64_be(value, number.value_or(0));
  static constexpr char kStatusLetters[] = {'p', 'f', 'c'};
  value.push_back(static_cast<uint8_t>(kStatusLetters[status < 3 ? status : 0]));
  return {idx::ValueEntry{idx::IndexKey::owned(std::move(value)),
                          ValueClass::KeyedProperty{kSubmissionField, key_number}},
          idx::LogItem{kSubmissionLog, std::nullopt}};
}

}  // namespace

MessageDataItems message_data_index_items(const v016::store::MessageData& data, uint64_t now) {
  std::vector<uint32_t> ids;
  ids.reserve(data.mailboxes.size());
  for (const auto& [mailbox, uid] : data.mailboxes) ids.push_back(mailbox);
  return message_items(ids, data.thread_id, data.size, now);
}

SieveScriptItems sieve_script_index_items(const v016::store::SieveScript& script) {
  return sieve_items(script.name, script.blob_hash.data(), script.size);
}

EmailSubmissionItems email_submission_index_items(const v016::store::EmailSubmission& s, uint64_t key_number) {
  return submission_items({s.identity_id, s.email_id, s.thread_id}, s.number, s.undo_status, key_number);
}

MessageDataItems message_data_index_items_archived(ByteView payload, uint64_t now) {
  const std::size_t r = payload.size() - 24;
  std::vector<uint32_t> ids;
  if (auto pairs = v016::store::archived_list(payload, r, 8)) {
    for (std::size_t at = 0; at + 8 <= pairs->size(); at += 8) ids.push_back(decode_fixed_le<uint32_t>(pairs->data() + at));
  }
  return message_items(ids, decode_fixed_le<uint32_t>(payload.data() + r + 16),
                       decode_fixed_le<uint32_t>(payload.data() + r + 20), now);
}

SieveScriptItems sieve_script_index_items_archived(ByteView payload) {
  const std::size_t r = payload.size() - 128;
  std::string name;
  if (auto bytes = v016::store::archived_string(payload, r)) name.assign(bytes->begin(), bytes->end());
  return sieve_items(std::move(name), payload.data() + r + 8, decode_fixed_le<uint32_t>(payload.data() + r + 40));
}

EmailSubmissionItems email_submission_index_items_archived(ByteView payload) {
  const uint8_t* r = payload.data() + payload.size() - 80;
  std::optional<uint64_t> number;
  if (r[24] == 1) number = decode_fixed_le<uint64_t>(r + 32);
  return submission_items({decode_fixed_le<uint32_t>(r), decode_fixed_le<uint32_t>(r + 4), decode_fixed_le<uint32_t>(r + 8)},
                          number, r[40], decode_fixed_le<uint64_t>(r + 16));
}

MailboxItems mailbox_index_items_archived(ByteView payload) {
  const std::size_t r = payload.size() - 44;
  idx::Acl acl;
  if (auto entries = v016::store::archived_list(payload, r + 36, 16)) {
    for (std::size_t at = 0; at + 16 <= entries->size(); at += 16) {
      acl.grants.push_back({decode_fixed_le<uint32_t>(entries->data() + at),
                            decode_fixed_le<uint64_t>(entries->data() + at + 8)});
    }
  }
  return {idx::LogContainer{kEmailLog}, std::move(acl)};
}

}  // namespace v016::email
