#include "v1/email/index_items.h"

#include <fmt/format.h>

#include "platform/codec/fixed.h"
#include "platform/hash/xxh3.h"
#include "v1/email/archived_values.h"
#include "v1/types/archived_string.h"

namespace v1::email {
namespace {

namespace s = v1::store;
namespace st = v1::common::storage;
using platform::codec::decode_fixed_be;
using platform::codec::decode_fixed_le;

constexpr std::size_t kAccessEntry = 12;  // account_id:u32 rights:u64
constexpr uint8_t kMailboxNameField = 1;
constexpr uint8_t kSubmissionField = 49;
constexpr uint8_t kSieveNameField = 13;
constexpr uint8_t kSubmissionLog = 6;
constexpr uint8_t kSieveLog = 7;
constexpr uint16_t kSubmissionCounter = 2;

s::Error size_mismatch(std::size_t expected, s::ByteView archive, std::string_view location) {
  return std::move(s::with_value(s::Error(v1::trc::StoreEvent::DataCorruption)
                                     .details(fmt::format("Archive size mismatch, expected {} bytes but got {} bytes.",
                                                          expected, archive.size())),
                                 archive))
      .caused_by(location);
}

s::Error access_failed(std::string_view what, s::ByteView archive, std::string_view location) {
  return std::move(s::with_value(s::Error(v1::trc::StoreEvent::DeserializeError), archive))
      .details("Archive access failed")
      .caused_by(location)
      .reason(std::string(what));
}

// The text of the string field at `pos` of the archive, or nothing when it
// lies outside.
std::optional<std::string_view> string_at(s::ByteView archive, std::size_t pos) {
  auto at = v1::types::read_archived_string(archive, pos);
  if (!at) return std::nullopt;
  return std::string_view(reinterpret_cast<const char*>(archive.data()) + at->first, at->second);
}

std::string lower_ascii(std::string_view name) {
  std::string out(name);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 0x20);
  return out;
}

}  // namespace

s::Result<ArchivedMailbox> ArchivedMailbox::view(s::ByteView archive) {
  if (archive.size() < kMailboxRoot) return std::unexpected(size_mismatch(kMailboxRoot, archive, TW_TRC_LOCATION));
  const std::size_t root = archive.size() - kMailboxRoot;
  auto name = string_at(archive, root);
  if (!name) return std::unexpected(access_failed("mailbox name out of bounds", archive, TW_TRC_LOCATION));
  // The access slot: offset:i32le from the slot itself, count:u32le.
  const std::size_t slot = root + 29;
  const int64_t start = int64_t(slot) + int32_t(decode_fixed_le<uint32_t>(archive.data() + slot));
  const uint64_t count = decode_fixed_le<uint32_t>(archive.data() + slot + 4);
  if (start < 0 || uint64_t(start) + count * kAccessEntry > archive.size())
    return std::unexpected(access_failed("mailbox access list out of bounds", archive, TW_TRC_LOCATION));
  return ArchivedMailbox(archive, *name, archive.subspan(std::size_t(start), count * kAccessEntry));
}

uint32_t ArchivedMailbox::parent_id() const {
  return decode_fixed_le<uint32_t>(archive_.data() + archive_.size() - kMailboxRoot + 8);
}

std::vector<st::Grant> ArchivedMailbox::access() const {
  std::vector<st::Grant> out;
  out.reserve(access_.size() / kAccessEntry);
  for (std::size_t i = 0; i < access_.size(); i += kAccessEntry) {
    out.push_back(st::Grant{decode_fixed_le<uint64_t>(access_.data() + i + 4),
                            decode_fixed_le<uint32_t>(access_.data() + i)});
  }
  return out;
}

s::Result<ArchivedSubmission> ArchivedSubmission::view(s::ByteView archive) {
  if (archive.size() < kSubmissionRoot)
    return std::unexpected(size_mismatch(kSubmissionRoot, archive, TW_TRC_LOCATION));
  if (archive[archive.size() - kSubmissionRoot + 29] > 2)
    return std::unexpected(access_failed("unknown undo status", archive, TW_TRC_LOCATION));
  return ArchivedSubmission(archive.last(kSubmissionRoot));
}

s::Result<ArchivedSieveScript> ArchivedSieveScript::view(s::ByteView archive) {
  if (archive.size() < kSieveScriptRoot)
    return std::unexpected(size_mismatch(kSieveScriptRoot, archive, TW_TRC_LOCATION));
  auto name = string_at(archive, archive.size() - kSieveScriptRoot);
  if (!name) return std::unexpected(access_failed("script name out of bounds", archive, TW_TRC_LOCATION));
  return ArchivedSieveScript(archive.last(kSieveScriptRoot), *name);
}

s::BlobHash ArchivedSieveScript::blob_hash() const {
  s::BlobHash hash;
  std::copy_n(root_.data() + 8, hash.size(), hash.begin());
  return hash;
}

uint32_t ArchivedSieveScript::size() const { return decode_fixed_le<uint32_t>(root_.data() + 40); }

IndexItem mailbox_name_item(std::string_view name, uint32_t parent_id) {
  const std::string lowered = lower_ascii(name);
  s::Bytes value;
  value.reserve(4 + lowered.size());
  platform::codec::put_u32_be(value, parent_id - 1);
  value.insert(value.end(), lowered.begin(), lowered.end());
  return st::item::RawValue{std::move(value),
                            s::ValueIndex{kMailboxNameField, platform::hash::xxh3_128(lowered).canonical()}};
}

std::vector<IndexItem> mailbox_index_items(const ArchivedMailbox& mailbox) {
  std::vector<IndexItem> items;
  items.reserve(3);
  items.emplace_back(st::item::LogContainer{0});
  items.emplace_back(st::item::Acl{mailbox.access()});
  items.push_back(mailbox_name_item(mailbox.name(), mailbox.parent_id()));
  return items;
}

std::vector<IndexItem> submission_index_items(const ArchivedSubmission& submission) {
  const uint8_t* root = submission.root().data();
  s::Bytes value;
  value.reserve(21);
  for (std::size_t at : {0, 4, 8}) platform::codec::put_u32_be(value, decode_fixed_le<uint32_t>(root + at));
  platform::codec::put_u64_be(value, root[20] ? decode_fixed_le<uint64_t>(root + 21) : 0);
  static constexpr char kStatus[] = {'p', 'f', 'c'};
  value.push_back(static_cast<uint8_t>(kStatus[root[29]]));
  std::vector<IndexItem> items;
  items.reserve(3);
  items.emplace_back(st::item::Value{st::IndexValue::bytes(std::move(value)),
                                     s::ValueIndex{kSubmissionField, decode_fixed_le<uint64_t>(root + 12)}});
  items.emplace_back(st::item::LogItem{kSubmissionLog, std::nullopt});
  items.emplace_back(st::item::Counter{kSubmissionCounter});
  return items;
}

std::vector<IndexItem> sieve_script_index_items(const ArchivedSieveScript& script) {
  std::vector<IndexItem> items;
  items.reserve(4);
  items.emplace_back(st::item::Index{kSieveNameField, st::IndexValue::bytes(s::Bytes(script.name().begin(),
                                                                                     script.name().end()))});
  items.emplace_back(st::item::Blob{script.size(), script.blob_hash()});
  items.emplace_back(st::item::LogItem{kSieveLog, std::nullopt});
  items.emplace_back(st::item::Quota{script.size()});
  return items;
}

}  // namespace v1::email
