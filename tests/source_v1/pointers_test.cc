// Account pointers of a v1 store: the two archived principal properties
// decoded from byte vectors spelled out from their layout, and the six
// reads against a SQLite store.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "source_v1/pointers.h"
#include "source_v1/source_v1.h"
#include "support/hex.h"
#include "v1/store/archive.h"
#include "v1_store.h"

namespace source_v1::pointers {
namespace {

// Identity {1, none, "ab"}, text "x", number 5, no entries.
const char* const kShortIdentities =
    "01000000 00 0000000000000000 6162FFFFFFFFFFFF"
    "EBFFFFFF01000000 78FFFFFFFFFFFFFF 05000000 0000000000000000 E4FFFFFF00000000";

// Identity {7, "a longer text" out of line, "name"}, empty text, number 0.
const char* const kLongIdentities =
    "61206C6F6E6765722074657874"
    "07000000 01 8D000000EEFFFFFF 6E616D65FFFFFFFF"
    "EBFFFFFF01000000 FFFFFFFFFFFFFFFF 00000000 0000000000000000 E4FFFFFF00000000";

// One subscription: id 3, texts "a" "b" "c", number 9, flag 1, data type
// bits 0, 3 and 40, keys 01 02 and 03, one setting for account 4 with
// threadId and header X as text, all; no key items; urgency normal.
const char* const kOneSubscription =
    "0102 03"
    "0200 0000000000000000 00"
    "1A01 58FFFFFFFFFFFFFF 01"
    "04000000 E6FFFFFF02000000 F4FFFFFF00000000 02"
    "03000000 61FFFFFFFFFFFFFF 62FFFFFFFFFFFFFF 0900000000000000 63FFFFFFFFFFFFFF 01"
    "0900000000010000 01 A4FFFFFF02000000 9EFFFFFF01000000 ADFFFFFF01000000"
    "BAFFFFFF01000000";

// The same subscription whose setting holds one key item (tag 1, 12 bytes
// and 4 of padding between the properties and the setting): the setting's
// lists and the subscription's keys point 16 bytes further back.
const char* const kSettingWithKeyItems =
    "0102 03"
    "0200 0000000000000000 00"
    "1A01 58FFFFFFFFFFFFFF 01"
    "01 0000000000000000000000 00000000"
    "04000000 D6FFFFFF02000000 E4FFFFFF01000000 02"
    "03000000 61FFFFFFFFFFFFFF 62FFFFFFFFFFFFFF 0900000000000000 63FFFFFFFFFFFFFF 01"
    "0900000000010000 01 94FFFFFF02000000 8EFFFFFF01000000 ADFFFFFF01000000"
    "BAFFFFFF01000000";

v1::store::Bytes with_check_value(const char* payload_hex) {
  auto sealed = v1::store::Archive::seal(support::hex(payload_hex), SIZE_MAX);
  EXPECT_TRUE(sealed);
  return sealed ? *sealed : v1::store::Bytes{};
}

v1::store::Bytes without_check_value(const char* payload_hex) {
  v1::store::Bytes out = support::hex(payload_hex);
  out.push_back(0x80);
  return out;
}

TEST(PointerArchives, ParticipantIdentities) {
  struct Case {
    const char* payload;
    ParticipantIdentities want;
  };
  const std::vector<Case> cases{
      {kShortIdentities, {{{1, std::nullopt, "ab"}}, "x", 5}},
      {kLongIdentities, {{{7, "a longer text", "name"}}, "", 0}},
  };
  for (const Case& c : cases) {
    for (const auto& stored : {with_check_value(c.payload), without_check_value(c.payload)}) {
      auto got = decode_participant_identities(stored);
      ASSERT_TRUE(got) << got.error().to_string();
      EXPECT_EQ(*got, c.want);
    }
  }
}

TEST(PointerArchives, PushSubscriptions) {
  PushSubscription want;
  want.id = 3;
  want.first_text = "a";
  want.second_text = "b";
  want.number = 9;
  want.third_text = "c";
  want.flag = 1;
  want.types = {"", "Email", "Mailbox"};
  want.key_pair.emplace(std::vector<uint8_t>{1, 2}, std::vector<uint8_t>{3});
  want.email_settings = {{4, {"threadId", "header:X:asText:all"}, "normal"}};
  // A setting with key items is left out; the subscription stays.
  PushSubscription without_setting = want;
  without_setting.email_settings.clear();
  const std::pair<const char*, PushSubscription> cases[] = {{kOneSubscription, want},
                                                            {kSettingWithKeyItems, without_setting}};
  for (const auto& [payload, expected] : cases) {
    for (const auto& stored : {with_check_value(payload), without_check_value(payload)}) {
      auto got = decode_push_subscriptions(stored);
      ASSERT_TRUE(got) << got.error().to_string();
      EXPECT_EQ(*got, std::vector<PushSubscription>{expected});
    }
  }
  auto none = decode_push_subscriptions(without_check_value("00000000 00000000"));
  ASSERT_TRUE(none) << none.error().to_string();
  EXPECT_TRUE(none->empty());
}

TEST(PointerArchives, DamagedValues) {
  // One (u64, kind) entry before the root: kind 2 checks, kind 3 does not.
  for (const char* kind : {"02", "03"}) {
    const std::string payload = std::string("0000000000000000 ") + kind +
                                "F7FFFFFF00000000 FFFFFFFFFFFFFFFF 00000000 0000000000000000 DBFFFFFF01000000";
    const auto validated = decode_participant_identities(without_check_value(payload.c_str()));
    if (std::string(kind) == "02") {
      ASSERT_TRUE(validated) << validated.error().to_string();
      EXPECT_EQ(*validated, ParticipantIdentities{});
    } else {
      ASSERT_FALSE(validated);
      EXPECT_NE(validated.error().to_string().find("Archive access failed"), std::string::npos)
          << validated.error().to_string();
    }
  }

  const auto short_root = decode_participant_identities(with_check_value("01020304"));
  ASSERT_FALSE(short_root);
  EXPECT_NE(short_root.error().to_string().find("Archive size mismatch"), std::string::npos)
      << short_root.error().to_string();

  // A subscription list whose element lies outside the payload.
  EXPECT_FALSE(decode_push_subscriptions(without_check_value("00000000 01000000")));
}

TEST(PointerArchives, DataTypeNames) {
  EXPECT_EQ(push_data_type_names(0), std::vector<std::string>{});
  EXPECT_EQ(push_data_type_names((1u << 22) | (1u << 13) | 1u),
            (std::vector<std::string>{"Calendar", "CalendarAlert", "Email"}));
  EXPECT_EQ(push_data_type_names((uint64_t{1} << 23) | (uint64_t{1} << 63)), (std::vector<std::string>{"", ""}));
}

class AccountPointers : public test_support::V1Store {
 protected:
  void put_property(uint32_t account, uint8_t field, v1::store::Bytes value) {
    v1::store::WriteBatch b;
    b.with_account_id(account).with_collection(7).with_document(0);
    b.set(v1::store::Property{field}, std::move(value));
    commit(b);
  }
};

TEST_F(AccountPointers, ClearOrSet) {
  put_property(1, 49, {0, 0, 0, 9});
  put_property(1, 110, {0, 0, 0, 0, 0, 0, 1, 2});
  put_property(1, 45, with_check_value(kShortIdentities));
  put_property(2, 47, {0, 0, 1, 0});  // another account
  SourceV1 source(store_);

  auto got = source.account_pointers(1);
  ASSERT_TRUE(got) << got.error().to_string();
  EXPECT_EQ(got->active_script, model::Carried<uint32_t>(std::optional<uint32_t>(9)));
  EXPECT_EQ(got->identity_addresses, model::Carried<uint64_t>(std::optional<uint64_t>(0x0102)));
  EXPECT_EQ(got->default_calendar, model::Carried<uint32_t>(std::optional<uint32_t>()));
  EXPECT_EQ(got->default_address_book, model::Carried<uint32_t>(std::optional<uint32_t>()));
  ASSERT_TRUE(got->participant_identities && *got->participant_identities);
  EXPECT_EQ(**got->participant_identities,
            (ParticipantIdentities{{{1, std::nullopt, "ab"}}, "x", 5}));
  ASSERT_TRUE(got->push_subscriptions);
  EXPECT_FALSE(*got->push_subscriptions);

  auto empty = source.account_pointers(3);
  ASSERT_TRUE(empty) << empty.error().to_string();
  EXPECT_TRUE(empty->active_script && !*empty->active_script);
  EXPECT_TRUE(empty->identity_addresses && !*empty->identity_addresses);
  EXPECT_TRUE(empty->participant_identities && !*empty->participant_identities);
}

TEST_F(AccountPointers, WrongLengthsAreAccountErrors) {
  struct Case {
    uint8_t field;
    v1::store::Bytes value;
  };
  const std::vector<Case> cases{{49, {0, 9}}, {48, {0, 0, 0, 0, 9}}, {110, {0, 0, 0, 9}}, {44, {0x80}}};
  for (const Case& c : cases) {
    put_property(5, c.field, c.value);
    auto got = SourceV1(store_).account_pointers(5);
    ASSERT_FALSE(got) << int(c.field);
    EXPECT_EQ(got.error().error_class(), model::ErrorClass::Account) << got.error().to_string();
    v1::store::WriteBatch b;
    b.with_account_id(5).with_collection(7).with_document(0);
    b.clear(v1::store::Property{c.field});
    commit(b);
  }
}

}  // namespace
}  // namespace source_v1::pointers
