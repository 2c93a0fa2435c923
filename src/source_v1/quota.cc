#include "source_v1/quota.h"

#include <vector>

#include "generic/store/saturating_add.h"
#include "adapter_v1/store_error.h"
#include "platform/codec/fixed.h"
#include "platform/try.h"
#include "source_v1/record_fields.h"
#include "source_v1/records.h"
#include "source_v1/source_v1.h"
#include "v1/email/message_data.h"
#include "v1/groupware/stored_objects.h"
#include "v1/store/stored_object_checks.h"
#include "v1/store/subspace.h"

namespace source_v1::quota {
namespace {

constexpr uint8_t kQuotaCounterPrefix = 0x03;
constexpr uint8_t kObjectCounterPrefix = 0x02;
constexpr uint8_t kObjectField = 0x32;
constexpr uint8_t kMetadataField = 0x0E;
constexpr uint8_t kOwnMetadata = 0x00;
constexpr uint8_t kKeptMetadata = 0x01;
constexpr uint8_t kKeptMark = 0x03;
constexpr uint8_t kSubspaceProperty = 'p';

// The collections whose objects are sized, in scan order.
constexpr std::array<uint8_t, 9> kSizedCollections = {0, 8, 9, 13, 10, 11, 12, 5, 4};

struct CountedKind {
  std::string_view name;
  uint8_t counter_kind;
  uint8_t collection;
};
constexpr std::array<CountedKind, 4> kCountedKinds = {{
    {"emails", 0, 0},
    {"email submissions", 2, 4},
    {"calendar events", 8, 9},
    {"calendar event notifications", 9, 13},
}};

constexpr std::array<std::string_view, 14> kCollectionTypeNames = {
    "Email",      "Mailbox",  "Thread",        "Identity",    "EmailSubmission", "SieveScript", "PushSubscription",
    "Principal",  "Calendar", "CalendarEvent", "AddressBook", "ContactCard",     "FileNode",
    "CalendarEventNotification"};

// The 32-bit size field at `at` of a validated root.
v1::store::Result<uint64_t> root_size_field(uint8_t collection, v1::store::ByteView stored, std::size_t at) {
  const auto check = v1::store::stored_object_check(collection);
  TW_TRY(auto opened, records::open_record(stored, check->root_size, check->validate));
  const v1::store::ByteView payload(opened.archive.payload);
  bool ok = true;
  records::RecordFields f(payload, opened.root_offset, ok);
  const uint32_t size = f.fixed<uint32_t>(at);
  if (!ok) return std::unexpected(records::record_copy_error(payload));
  return size;
}

template <class View>
v1::store::Result<uint64_t> groupware_size(uint8_t collection, v1::store::ByteView stored) {
  const auto check = v1::store::stored_object_check(collection);
  TW_TRY(auto opened, records::open_record(stored, check->root_size, check->validate));
  TW_TRY(auto view, View::view(v1::store::ByteView(opened.archive.payload)));
  return view.counted_size();
}

v1::store::Bytes counter_key(uint8_t prefix, uint32_t account_id, std::optional<uint8_t> kind) {
  v1::store::Bytes key{prefix};
  platform::codec::put_fixed_be<uint32_t>(key, account_id);
  if (kind) key.push_back(*kind);
  return key;
}

model::Result<int64_t> read_counter(const v1::store::Store& store, v1::store::Bytes key) {
  auto value = store.get_counter(v1::store::ValueKey{0, 0, 0, v1::store::Raw{std::move(key), v1::store::kSubspaceCounter}});
  if (!value) return std::unexpected(adapter_v1::from_v1_trc(std::move(value.error())));
  return *value;
}

v1::store::Bytes metadata_key(uint32_t owner, uint8_t form, std::initializer_list<uint32_t> words,
                              std::initializer_list<uint8_t> tail_bytes, std::optional<uint32_t> last) {
  v1::store::Bytes key;
  platform::codec::put_fixed_be<uint32_t>(key, owner);
  key.push_back(kMetadataField);
  key.push_back(form);
  for (uint32_t w : words) platform::codec::put_fixed_be<uint32_t>(key, w);
  key.insert(key.end(), tail_bytes.begin(), tail_bytes.end());
  if (last) platform::codec::put_fixed_be<uint32_t>(key, *last);
  return key;
}

}  // namespace

v1::store::Result<uint64_t> stored_object_size(uint8_t collection, v1::store::ByteView stored) {
  switch (collection) {
    case 0: {
      TW_TRY(auto data, v1::email::MessageData::deserialize(stored));
      return uint64_t{data.size};
    }
    case 5: return root_size_field(collection, stored, 40);
    case 8: return groupware_size<v1::groupware::ArchivedCalendar>(collection, stored);
    case 9: return root_size_field(collection, stored, 53);
    case 10: return groupware_size<v1::groupware::ArchivedAddressBook>(collection, stored);
    case 11: return root_size_field(collection, stored, 41);
    case 12: return groupware_size<v1::groupware::ArchivedFileNode>(collection, stored);
    case 13: return root_size_field(collection, stored, 46);
    default: {
      TW_TRY(auto unpacked, v1::store::Archive::unpack(stored));
      (void)unpacked;
      return uint64_t{0};
    }
  }
}

model::Result<int64_t> metadata_value_bytes(const v1::store::Store& store, const v1::store::Bytes& begin,
                                            const v1::store::Bytes& end) {
  v1::store::IterateParams range;
  range.subspace = kSubspaceProperty;
  range.begin = begin;
  range.end = end;
  int64_t sum = 0;
  auto scanned = store.iterate(range, [&](v1::store::ByteView, v1::store::ByteView value) -> v1::store::Result<bool> {
    sum = generic::store::saturating_add(sum, static_cast<int64_t>(value.size()));
    return true;
  });
  if (!scanned) return std::unexpected(adapter_v1::from_v1_trc(std::move(scanned.error())));
  return sum;
}

model::Result<QuotaUsage> quota_usage(const v1::store::Store& store, uint32_t account_id) {
  QuotaUsage out;
  TW_TRY(auto used, read_counter(store, counter_key(kQuotaCounterPrefix, account_id, std::nullopt)));
  out.used = used;

  int64_t computed = 0;
  std::array<uint64_t, 14> counts{};
  for (uint8_t collection : kSizedCollections) {
    const v1::store::ValueKey first{account_id, collection, 0, v1::store::Property{kObjectField}};
    const v1::store::ValueKey last{account_id, collection, UINT32_MAX, v1::store::Property{kObjectField}};
    v1::store::IterateParams range;
    range.subspace = first.subspace();
    range.begin = first.serialize();
    range.end = last.serialize();
    std::optional<std::string> sizing_failure;
    auto scanned = store.iterate(range, [&](v1::store::ByteView, v1::store::ByteView value) -> v1::store::Result<bool> {
      auto size = stored_object_size(collection, value);
      if (!size) {
        sizing_failure = size.error().to_string();
        return false;
      }
      computed = generic::store::saturating_add(
          computed, *size > uint64_t{INT64_MAX} ? INT64_MAX : static_cast<int64_t>(*size));
      ++counts[collection];
      return true;
    });
    if (!scanned) return std::unexpected(adapter_v1::from_v1_trc(std::move(scanned.error())));
    if (sizing_failure) {
      return std::unexpected(records::invalid_data("account " + std::to_string(account_id) + ": cannot size a " +
                                                   std::string(kCollectionTypeNames[collection]) + " object: " +
                                                   *sizing_failure));
    }
  }

  TW_TRY(int64_t metadata,
         metadata_value_bytes(store, metadata_key(account_id, kOwnMetadata, {}, {0x00}, 0),
                              metadata_key(account_id, kOwnMetadata, {}, {0xFF}, UINT32_MAX)));
  v1::store::IterateParams marks;
  marks.subspace = kSubspaceProperty;
  marks.begin = metadata_key(account_id, kKeptMark, {0}, {0x00}, std::nullopt);
  marks.end = metadata_key(account_id, kKeptMark, {UINT32_MAX}, {0xFF}, std::nullopt);
  marks.values = false;
  std::vector<std::pair<uint32_t, uint8_t>> kept;
  auto scanned = store.iterate(marks, [&](v1::store::ByteView key, v1::store::ByteView) -> v1::store::Result<bool> {
    if (key.size() < 5) {
      return std::unexpected(
          v1::store::with_key(v1::store::Error(v1::trc::StoreEvent::DataCorruption).caused_by(TW_TRC_LOCATION), key));
    }
    kept.emplace_back(platform::codec::decode_fixed_be<uint32_t>(key.data() + key.size() - 5), key.back());
    return true;
  });
  if (!scanned) return std::unexpected(adapter_v1::from_v1_trc(std::move(scanned.error())));
  for (const auto& [other, collection] : kept) {
    TW_TRY(int64_t bytes, metadata_value_bytes(store, metadata_key(other, kKeptMetadata, {account_id}, {collection}, 0),
                                               metadata_key(other, kKeptMetadata, {account_id}, {collection},
                                                            UINT32_MAX)));
    metadata = generic::store::saturating_add(metadata, bytes);
  }
  out.computed = generic::store::saturating_add(metadata, computed);

  for (std::size_t i = 0; i < kCountedKinds.size(); ++i) {
    const CountedKind& k = kCountedKinds[i];
    TW_TRY(auto stored, read_counter(store, counter_key(kObjectCounterPrefix, account_id, k.counter_kind)));
    out.kinds[i] = ObjectCount{k.name, stored, counts[k.collection]};
  }
  return out;
}

}  // namespace source_v1::quota

namespace source_v1 {

model::Result<std::optional<model::QuotaUsage>> SourceV1::quota_usage(uint32_t account_id) {
  TW_TRY(auto usage, quota::quota_usage(store_, account_id));
  return std::optional<model::QuotaUsage>(std::move(usage));
}

}  // namespace source_v1
