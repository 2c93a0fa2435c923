// The account pointer writer over an SQLite target: the three states of
// each field, the stored forms of the participant identities (fixed bytes
// and a round trip) and of the push subscriptions, the push index, and the
// stored-value wrapper.
#include "target_v1/pointers/pointers.h"

#include <gtest/gtest.h>

#include "platform/codec/fixed.h"
#include "platform/hash/xxh3.h"
#include "support/hex.h"
#include "support/temp_dir.h"
#include "target_v1/pointers/pointer_archive.h"
#include "target_v1/pointers/push_subscriptions.h"
#include "target_v1/sqlite_target.h"
#include "target_v1/target_v1.h"
#include "v1/store/index_key.h"
#include "v1/store/subspace.h"
#include "v1/types/archived_string.h"

namespace target_v1::pointers {
namespace {

using model::records::ParticipantIdentities;
using model::records::v016::PushEmailEntry;
using model::records::v016::PushSubscription;
using support::hex;
using tw::testing::TempDir;

constexpr uint32_t kAccount = 7;

std::optional<std::vector<uint8_t>> stored_field(const v1::store::Store& store, uint8_t field,
                                                 uint32_t account = kAccount) {
  auto value = store.get_value<std::vector<uint8_t>>(
      v1::store::ValueKey{account, 7, 0, v1::store::Property{field}},
      [](v1::store::ByteView, v1::store::ByteView v) -> v1::store::Result<std::vector<uint8_t>> {
        return std::vector<uint8_t>(v.begin(), v.end());
      });
  EXPECT_TRUE(value);
  return value ? *value : std::nullopt;
}

// The archive inside a stored value.
std::vector<uint8_t> unwrapped(const std::vector<uint8_t>& stored) {
  auto archive = v1::store::Archive::unpack(stored);
  EXPECT_TRUE(archive) << (archive ? "" : archive.error().to_string());
  return archive ? archive->payload : std::vector<uint8_t>{};
}

bool in_push_index(const v1::store::Store& store, uint32_t account) {
  v1::store::Bytes key;
  v1::store::IndexKey{kPushIndexAccount, 7, kPushSubscriptionsField, {}, account}.serialize(key);
  auto found = store.backend()->exists(v1::store::kSubspaceIndex, key);
  EXPECT_TRUE(found);
  return found && *found;
}

template <class Field, class T>
model::Carried<Field> carried_value(T value) {
  return std::optional<Field>(Field(std::move(value)));
}

PushSubscription subscription_with(std::vector<std::string> types, std::vector<PushEmailEntry> entries) {
  PushSubscription s;
  s.number = 11;
  s.first_text = "device";
  s.second_text = "https://push.example/1";
  s.types = std::move(types);
  s.email_entries = std::move(entries);
  return s;
}

class PointersTest : public ::testing::Test {
 protected:
  PointersTest() : store_(test_support::store_with_tables(dir_.path() / "target.sqlite")) {}

  std::vector<model::ReportItem> write(const model::AccountPointers& pointers) {
    auto r = write_pointers(store_, pointers, kAccount);
    EXPECT_TRUE(r) << (r ? "" : r.error().to_string());
    return r ? *r : std::vector<model::ReportItem>{};
  }

  TempDir dir_;
  v1::store::Store store_;
};

TEST_F(PointersTest, NumbersAreSetClearedOrLeft) {
  model::AccountPointers first;
  first.active_script = std::optional<uint32_t>(3);
  first.default_calendar = std::optional<uint32_t>(5);
  first.identity_addresses = std::optional<uint64_t>(0x0102030405060708);
  write(first);
  EXPECT_EQ(stored_field(store_, kActiveScriptField), hex("00000003"));
  EXPECT_EQ(stored_field(store_, kIdentityAddressesField), hex("0102030405060708"));

  model::AccountPointers second;
  second.default_calendar = std::optional<uint32_t>();
  second.default_address_book = std::optional<uint32_t>(7);
  second.identity_addresses = std::optional<uint64_t>();
  write(second);
  EXPECT_EQ(stored_field(store_, kDefaultCalendarField), std::nullopt);
  EXPECT_EQ(stored_field(store_, kDefaultAddressBookField), hex("00 00 00 07"));
  EXPECT_EQ(stored_field(store_, kIdentityAddressesField), std::nullopt);
  EXPECT_EQ(stored_field(store_, kActiveScriptField), hex("00000003")) << "left as it was";

  EXPECT_TRUE(write(model::AccountPointers{}).empty());  // only the selectors
  EXPECT_EQ(stored_field(store_, kDefaultAddressBookField), hex("00000007"));
}

TEST_F(PointersTest, BatchCountsOneOperationPerValue) {
  v1::store::WriteBatch batch;
  batch.with_account_id(kAccount).with_collection(7).with_document(0);
  set_u32_property(batch, 47, std::nullopt);
  EXPECT_EQ(batch.op_count(), 0u);
  set_u32_property(batch, 47, std::optional<uint32_t>());
  const std::size_t clear_bytes = batch.bytes();
  set_u32_property(batch, 48, std::optional<uint32_t>(7));
  EXPECT_EQ(batch.op_count(), 2u);
  EXPECT_EQ(batch.bytes(), 2 * clear_bytes + 4);
}

TEST(ParticipantIdentityArchive, FixedBytes) {
  const ParticipantIdentities set{{{5, std::nullopt, "12345678"}, {6, "opt", "nine-byte"}}, "set", 9};
  auto archive = archive_participant_identities(set);
  ASSERT_TRUE(archive);
  EXPECT_EQ(*archive, hex("6E696E652D62797465"                      // 0: out-of-line "nine-byte"
                          "05000000 00 0000000000000000 3132333435363738"  // 9: inline, no padding
                          "06000000 01 6F7074FFFFFFFFFF 89000000D5FFFFFF"  // 30: 9 bytes: header 89
                          "D6FFFFFF02000000 736574FFFFFFFFFF 09000000"     // 51: root
                          "0000000000000000 E4FFFFFF00000000"));

  auto empty = archive_participant_identities(ParticipantIdentities{{}, "", 0});
  ASSERT_TRUE(empty);
  EXPECT_EQ(*empty, hex("00000000 00000000 FFFFFFFFFFFFFFFF 00000000 0000000000000000 E4FFFFFF00000000"));
}

TEST(ParticipantIdentityArchive, RoundTrip) {
  const ParticipantIdentities set{{{1, "an optional text of some length", std::string(70, 'z')},
                                   {2, std::nullopt, ""},
                                   {UINT32_MAX, "", "x"}},
                                  "a set text longer than eight",
                                  42};
  auto archive = archive_participant_identities(set);
  ASSERT_TRUE(archive);
  const std::vector<uint8_t>& a = *archive;
  auto u32 = [&](std::size_t p) { return platform::codec::decode_fixed_le<uint32_t>(a.data() + p); };
  auto text = [&](std::size_t p) {
    auto r = v1::types::read_archived_string(a, p);
    EXPECT_TRUE(r);
    return r ? std::string(a.begin() + static_cast<std::ptrdiff_t>(r->first),
                           a.begin() + static_cast<std::ptrdiff_t>(r->first + r->second))
             : std::string();
  };
  const std::size_t root = a.size() - 36;
  ParticipantIdentities read{{}, text(root + 8), u32(root + 16)};
  const std::size_t records = root + static_cast<int32_t>(u32(root));
  for (uint32_t i = 0; i < u32(root + 4); ++i) {
    const std::size_t r = records + 21 * i;
    read.entries.push_back({u32(r), a[r + 4] == 1 ? std::optional(text(r + 5)) : std::nullopt, text(r + 13)});
  }
  EXPECT_EQ(read, set);
}

TEST(StoredValueWrapper, ShortArchivesKeepTheirCheckValue) {
  std::vector<uint8_t> archive(63, 0);
  auto stored = wrap_stored_value(archive);
  ASSERT_TRUE(stored);
  std::vector<uint8_t> expected = archive;
  platform::codec::put_u32_be(expected, static_cast<uint32_t>(platform::hash::xxh3_64(archive)));
  expected.push_back(0xA0);
  EXPECT_EQ(*stored, expected);

  auto empty = wrap_stored_value({});
  ASSERT_TRUE(empty);
  EXPECT_EQ(*empty, hex("38D394C2 A0")) << "XXH3-64 of nothing is 2D06800538D394C2";
}

TEST(StoredValueWrapper, LongArchivesAreCompressedWhenThatIsShorter) {
  const std::vector<uint8_t> zeros(64, 0);
  auto stored = wrap_stored_value(zeros);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->back(), 0xA8);
  EXPECT_LT(stored->size(), zeros.size());
  EXPECT_EQ(unwrapped(*stored), zeros);

  std::vector<uint8_t> noise(64);
  uint32_t x = 12345;
  for (auto& b : noise) b = static_cast<uint8_t>((x = x * 1103515245 + 12345) >> 24);
  auto raw = wrap_stored_value(noise);
  ASSERT_TRUE(raw);
  EXPECT_EQ(raw->back(), 0xA0) << "incompressible bytes stay as they are";
  EXPECT_EQ(raw->size(), 64u + 5);
}

TEST_F(PointersTest, ParticipantIdentitiesAreStoredOrCleared) {
  const ParticipantIdentities set{{{5, std::nullopt, "12345678"}}, "set", 9};
  model::AccountPointers pointers;
  pointers.participant_identities = carried_value<ParticipantIdentities>(set);
  write(pointers);
  auto stored = stored_field(store_, kParticipantIdentitiesField);
  ASSERT_TRUE(stored);
  EXPECT_EQ(unwrapped(*stored), *archive_participant_identities(set));

  pointers.participant_identities = carried_value<ParticipantIdentities>(ParticipantIdentities{});
  write(pointers);
  EXPECT_TRUE(stored_field(store_, kParticipantIdentitiesField)) << "an empty set is a value";

  pointers.participant_identities = std::optional<ParticipantIdentities>();
  write(pointers);
  EXPECT_EQ(stored_field(store_, kParticipantIdentitiesField), std::nullopt);
}

TEST_F(PointersTest, PushSubscriptionsAreStoredAndIndexed) {
  model::AccountPointers pointers;
  pointers.push_subscriptions = carried_value<model::PushSubscriptionList>(std::vector<PushSubscription>{
      subscription_with({"Email", "Mailbox", "Foo"},
                        {PushEmailEntry{{"subject"}, "normal", kAccount}, PushEmailEntry{{}, "Normal", 8}})});
  const auto reports = write(pointers);
  std::vector<std::string> messages;
  for (const auto& r : reports) messages.push_back(r.message);
  EXPECT_EQ(messages, (std::vector<std::string>{
                          "push subscription 11 type Foo has no v1 equivalent",
                          "push subscription 11 email push settings for account 8 were dropped"}));

  auto stored = stored_field(store_, kPushSubscriptionsField);
  ASSERT_TRUE(stored);
  std::vector<model::ReportItem> ignored;
  const auto converted = convert_push_subscription(
      std::get<std::vector<PushSubscription>>(**pointers.push_subscriptions)[0], ignored);
  EXPECT_EQ(converted.types, 0b1001u);
  ASSERT_EQ(converted.email_push.size(), 1u);
  EXPECT_EQ(converted.email_push[0].urgency, 2);
  EXPECT_EQ(unwrapped(*stored), *archive_push_subscriptions(std::span(&converted, 1)));
  EXPECT_TRUE(in_push_index(store_, kAccount));

  // An empty list in the value state clears the value and the index entry.
  pointers.push_subscriptions = carried_value<model::PushSubscriptionList>(std::vector<PushSubscription>{});
  write(pointers);
  EXPECT_EQ(stored_field(store_, kPushSubscriptionsField), std::nullopt);
  EXPECT_FALSE(in_push_index(store_, kAccount));
}

TEST_F(PointersTest, UnexpectedFieldContentFailsBeforeWriting) {
  model::AccountPointers pointers;
  pointers.default_calendar = std::optional<uint32_t>(5);
  // A list in the version 1 source's form is not one this target converts.
  pointers.push_subscriptions =
      carried_value<model::PushSubscriptionList>(std::vector<model::records::v1::PushSubscription>(1));
  auto r = write_pointers(store_, pointers, kAccount);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().error_class(), model::ErrorClass::Fatal);
  EXPECT_EQ(stored_field(store_, kDefaultCalendarField), std::nullopt);
}

TEST(TargetV1Pointers, NeedTheServerStage) {
  TempDir dir;
  auto target = TargetV1::open(test_support::sqlite_definition(dir / "target.db"),
                               claim::TargetClaim{false, claim::Identity{}});
  ASSERT_TRUE(target) << target.error().to_string();
  model::AccountPointers pointers;
  pointers.default_address_book = std::optional<uint32_t>(7);
  auto refused = (*target)->write_pointers(kAccount, pointers);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "the v1 server stage has not been started");

  ASSERT_TRUE((*target)->start_server_stage());
  auto written = (*target)->write_pointers(kAccount, pointers);
  ASSERT_TRUE(written) << written.error().to_string();
  EXPECT_EQ(stored_field((*target)->store(), kDefaultAddressBookField), hex("00000007"));
}

}  // namespace
}  // namespace target_v1::pointers
