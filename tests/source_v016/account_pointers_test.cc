// The account pointers read from a principal record, with values stored
// with and without a check value, and the push-subscription conversions.
#include "source_v016/account_pointers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "source_v016/archive_builder.h"
#include "source_v016/source_v016.h"
#include "support/temp_dir.h"
#include "v016/store/ephemeral_store.h"
#include "v016/store/sqlite/sqlite_store.h"
#include "v016/store/store.h"
#include "support/sqlite_store.h"

namespace source_v016 {
namespace {

using testing::ArchiveBuilder;
using testing::Rec;
using v016::store::Archive;
using v016::store::EphemeralStore;
using v016::store::Store;
using v016::store::ValueClass;
using v016::store::WriteBatch;

constexpr uint32_t kAccount = 3;

Bytes checked(const Bytes& payload) { return Archive::pack(payload, 0xA0); }
Bytes unchecked(Bytes payload) {
  payload.push_back(0x80);
  return payload;
}

// Participant identities: one entry with both texts, a long root text.
Bytes identities_payload() {
  ArchiveBuilder b;
  auto entries = b.list(1, 24, 4, [&](std::size_t) {
    auto opt = b.text("optional");
    auto text = b.text("a text longer than eight");
    return [=](Rec& r) {
      r.u32(0, 11);
      r.u8(4, 1);
      r.text(8, opt);
      r.text(16, text);
    };
  });
  auto text = b.text("the root's own text");
  Rec root = b.root(20, 4);
  root.list(0, entries);
  root.text(8, text);
  root.u32(16, 12);
  b.append(root);
  return b.bytes;
}

// One push subscription with three e-mail entries, the middle one filtered.
// `patch` may spoil the first entry's items for the validation cases.
struct PushPatch {
  uint8_t property_tag = 26;
  uint8_t header_form = 1;
  uint8_t all_flag = 1;
  uint8_t urgency = 0;
};
Bytes push_payload(PushPatch patch = {}) {
  ArchiveBuilder b;
  auto subs = b.list(1, 88, 8, [&](std::size_t) {
    auto t1 = b.text("device");
    auto t2 = b.text("https://push.example/endpoint");
    auto t3 = b.text("code");
    auto k1 = b.byte_list("p256");
    auto k2 = b.byte_list("auth");
    auto entries = b.list(3, 24, 4, [&](std::size_t i) {
      auto name = b.text("Subject");
      auto props = b.list(i == 1 ? 0 : 2, 20, 4, [&](std::size_t k) {
        return [=](Rec& r) {
          if (k == 0) {
            r.u8(0, 16);
            return;
          }
          r.u8(0, patch.property_tag);
          r.u8(4, patch.header_form);
          r.text(8, name);
          r.u8(16, patch.all_flag);
        };
      });
      auto filter = b.list(i == 1 ? 1 : 0, 24, 4, [&](std::size_t) { return [](Rec& r) { r.u8(0, 1); }; });
      return [=](Rec& r) {
        r.u32(0, 100 + static_cast<uint32_t>(i));
        r.list(4, props);
        r.list(12, filter);
        r.u8(20, i == 0 ? patch.urgency : 3);
      };
    });
    return [=](Rec& r) {
      r.u32(0, 9);
      r.text(4, t1);
      r.text(12, t2);
      r.u64(24, 1234567890123);
      r.text(32, t3);
      r.u8(40, 1);
      r.u64(48, (uint64_t{1} << 1) | (uint64_t{1} << 6));
      r.u8(56, 1);
      r.list(60, k1);
      r.list(68, k2);
      r.list(76, entries);
    };
  });
  Rec root = b.root(8, 4);
  root.list(0, subs);
  b.append(root);
  return b.bytes;
}

PushSubscription expected_push() {
  PushSubscription s;
  s.number = 9;
  s.first_text = "device";
  s.second_text = "https://push.example/endpoint";
  s.wide_number = 1234567890123;
  s.third_text = "code";
  s.flag = true;
  s.types = {"Core", "EmailDelivery"};
  s.key_pair.emplace(Bytes{'p', '2', '5', '6'}, Bytes{'a', 'u', 't', 'h'});
  s.email_entries = {{{"subject", "header:Subject:asText:all"}, "very-low", 100},
                     {{"subject", "header:Subject:asText:all"}, "high", 102}};
  return s;
}

class AccountPointersTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (std::string(GetParam()) == "sqlite") {
      store = Store(tw::testing::open_sqlite_with_tables<v016::store::sqlite::SqliteStore>(dir / "data.db"));
    } else {
      store = Store(EphemeralStore::create());
    }
  }
  void put(uint8_t field, Bytes value, uint32_t account = kAccount) {
    WriteBatch b;
    b.with_account_id(account).with_collection(7).with_document_id(0);
    b.set(ValueClass::Property{field}, std::move(value));
    auto r = store.commit(b);
    ASSERT_TRUE(r) << r.error().to_string();
  }
  model::Result<model::AccountPointers> read(uint32_t account = kAccount) {
    SourceV016::Parts parts;
    parts.data = store;
    parts.blobs = v016::store::blob::BlobStore::over(store);
    return SourceV016(std::move(parts)).account_pointers(account);
  }

  tw::testing::TempDir dir;
  Store store;
};

INSTANTIATE_TEST_SUITE_P(Stores, AccountPointersTest, ::testing::Values("memory", "sqlite"));

TEST_P(AccountPointersTest, NoPropertiesCarryEveryFieldEmpty) {
  auto p = read();
  ASSERT_TRUE(p) << p.error().message();
  ASSERT_TRUE(p->participant_identities && p->active_script && p->default_calendar && p->default_address_book &&
              p->identity_addresses && p->push_subscriptions);
  EXPECT_FALSE(*p->participant_identities);
  EXPECT_FALSE(*p->active_script);
  EXPECT_FALSE(*p->default_calendar);
  EXPECT_FALSE(*p->default_address_book);
  EXPECT_FALSE(*p->identity_addresses);
  ASSERT_TRUE(*p->push_subscriptions);
  EXPECT_TRUE(std::get<std::vector<PushSubscription>>(**p->push_subscriptions).empty());
}

TEST_P(AccountPointersTest, EveryPropertyReadsWithOrWithoutACheckValue) {
  for (bool with_check : {true, false}) {
    put(45, with_check ? checked(identities_payload()) : unchecked(identities_payload()));
    put(44, with_check ? checked(push_payload()) : unchecked(push_payload()));
    put(49, Bytes{0, 0, 0, 4});
    put(47, Bytes{0, 0, 1, 0});
    put(48, Bytes{0, 0, 0, 0});
    put(110, Bytes{0, 0, 0, 0, 0, 0, 0x12, 0x34});
    auto p = read();
    ASSERT_TRUE(p) << p.error().message();
    const auto& ids = **p->participant_identities;
    EXPECT_EQ(ids, (ParticipantIdentities{{{11, "optional", "a text longer than eight"}}, "the root's own text", 12}));
    const auto& push = std::get<std::vector<PushSubscription>>(**p->push_subscriptions);
    EXPECT_EQ(push, std::vector<PushSubscription>{expected_push()}) << (with_check ? "checked" : "unchecked");
    EXPECT_EQ(**p->active_script, 4u);
    EXPECT_EQ(**p->default_calendar, 256u);
    EXPECT_EQ(**p->default_address_book, 0u);
    EXPECT_EQ(**p->identity_addresses, 0x1234u);
  }
}

TEST_P(AccountPointersTest, AFixedIdentitiesValueWithoutACheckValue) {
  // entries: relptr 0 count 0; text "ab" inline; number 5; marker 0x80.
  put(45, Bytes{0, 0, 0, 0, 0, 0, 0, 0, 'a', 'b', 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 5, 0, 0, 0, 0x80});
  auto p = read();
  ASSERT_TRUE(p) << p.error().message();
  EXPECT_EQ(**p->participant_identities,
            (ParticipantIdentities{{}, "ab", 5}));
}

TEST_P(AccountPointersTest, BadValuesAreAccountErrors) {
  struct Case {
    const char* name;
    uint8_t field;
    Bytes value;
    const char* text;  // in the message
    const char* event = "store.deserialize-error";
  } cases[] = {
      {"short checked identities", 45, checked(Bytes(12, 0)),
       "Archive size mismatch, expected 20 bytes but got 12 bytes.", "store.data-corruption"},
      {"short unchecked identities", 45, unchecked(Bytes(12, 0)), "Archive access failed"},
      {"property tag 27", 44, unchecked(push_payload({.property_tag = 27})), "Archive access failed"},
      {"header form 7", 44, unchecked(push_payload({.header_form = 7})), "Archive access failed"},
      {"all flag 2", 44, unchecked(push_payload({.all_flag = 2})), "Archive access failed"},
      {"urgency 4", 44, unchecked(push_payload({.urgency = 4})), "Archive access failed"},
      {"script of 3 bytes", 49, Bytes{0, 0, 1}, "", "store.data-corruption"},
      {"addresses of 4 bytes", 110, Bytes{0, 0, 0, 1}, "", "store.data-corruption"},
  };
  uint32_t account = 100;
  for (const auto& c : cases) {
    put(c.field, c.value, ++account);
    auto p = read(account);
    ASSERT_FALSE(p) << c.name;
    EXPECT_EQ(p.error().error_class(), model::ErrorClass::Account) << c.name;
    EXPECT_THAT(p.error().message(), ::testing::HasSubstr(c.text)) << c.name;
    EXPECT_THAT(p.error().message(), ::testing::HasSubstr(c.event)) << c.name;
  }
}

TEST(PushEmailEntries, FilteredEntriesAreLeftOutAndNamesFollowTheirForms) {
  std::vector<PushEmailEntryV016> in = {
      {1, {{16, "", 0, false}, {26, "Subject", 0, false}, {26, "X-Tag", 6, true}}, 0, 2},
      {2, {{0, "", 0, false}}, 1, 1},
      {3, {}, 0, 0},
  };
  const std::vector<PushEmailEntry> want = {
      {{"subject", "header:Subject", "header:X-Tag:asURLs:all"}, "normal", 1},
      {{}, "very-low", 3},
  };
  EXPECT_EQ(map_push_email_entries(std::move(in)), want);
}

TEST(PushEmailEntries, TypeBitsGiveNamesSortedByBytes) {
  EXPECT_EQ(push_type_names((1u << 1) | (1u << 6)), (std::vector<std::string>{"Core", "EmailDelivery"}));
  EXPECT_EQ(push_type_names((uint64_t{1} << 22) | (uint64_t{1} << 10) | (uint64_t{1} << 40)),
            (std::vector<std::string>{"CalendarAlert", "MDN"}));
}

}  // namespace
}  // namespace source_v016
