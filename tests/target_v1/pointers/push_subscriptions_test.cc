// Push subscriptions in their version 1 form: type bits, e-mail push
// settings, and the archive they are stored as (a fixed byte vector and a
// round trip through a reader of the layout).
#include "target_v1/pointers/push_subscriptions.h"

#include <gtest/gtest.h>

#include "platform/codec/fixed.h"
#include "support/hex.h"
#include "v1/types/archived_string.h"

namespace target_v1::pointers {
namespace {

using model::records::v016::PushEmailEntry;
using model::records::v016::PushSubscription;
using Header = v1::types::EmailPushProperty::Header;
using support::hex;

std::vector<std::string> report_texts(const std::vector<model::ReportItem>& reports) {
  std::vector<std::string> out;
  for (const auto& r : reports) out.push_back(r.message);
  return out;
}

TEST(PushSubscriptions, TypeNamesBecomeBits) {
  std::vector<model::ReportItem> reports;
  const std::vector<std::string> names = {"Email", "Mailbox", "Foo"};
  EXPECT_EQ(push_types(names, 12, reports), 0b1001u);
  EXPECT_EQ(report_texts(reports), std::vector<std::string>{"push subscription 12 type Foo has no v1 equivalent"});
  EXPECT_EQ(reports[0].category, model::ReportCategory::Dropped);
  EXPECT_EQ(reports[0].severity, model::Severity::Warning);

  reports.clear();
  const std::vector<std::string> all = {"Email", "EmailDelivery", "EmailSubmission", "Mailbox", "Thread", "Identity",
                                        "Core", "PushSubscription", "SearchSnippet", "VacationResponse", "MDN",
                                        "Quota", "SieveScript", "Calendar", "CalendarEvent",
                                        "CalendarEventNotification", "AddressBook", "ContactCard", "FileNode",
                                        "Principal", "ShareNotification", "ParticipantIdentity", "CalendarAlert"};
  EXPECT_EQ(push_types(all, 1, reports), (uint64_t{1} << 23) - 1);
  const std::vector<std::string> near = {"email", "Emails", "Mail"};
  EXPECT_EQ(push_types(near, 1, reports), 0u);
  EXPECT_EQ(reports.size(), 3u);
}

struct EntryCase {
  const char* name;
  std::vector<std::string> properties;
  const char* urgency;
  std::optional<EmailPushSetting> expected;
};

TEST(PushSubscriptions, EmailPushEntries) {
  using P = v1::types::EmailPushProperty;
  const EntryCase cases[] = {
      {"no properties", {}, "normal", EmailPushSetting{9, {}, 2}},
      {"named and header properties",
       {"id", "subject", "header:X-A:asText:all"},
       "very-low",
       EmailPushSetting{9, {P{uint8_t{0}}, P{uint8_t{16}}, P{Header{"X-A", v1::types::HeaderForm::Text, true}}}, 0}},
      {"high", {"preview"}, "high", EmailPushSetting{9, {P{uint8_t{18}}}, 3}},
      {"urgency is case-sensitive", {}, "Normal", std::nullopt},
      {"unknown urgency", {}, "urgent", std::nullopt},
      {"one unknown property drops the entry", {"subject", "bogus", "id"}, "low", std::nullopt},
      {"a property outside the push vocabulary", {"metadata"}, "low", std::nullopt},
  };
  for (const EntryCase& c : cases) {
    std::vector<model::ReportItem> reports;
    const PushEmailEntry entry{c.properties, c.urgency, 9};
    EXPECT_EQ(convert_email_push_entry(entry, 4, reports), c.expected) << c.name;
    const std::vector<std::string> expected_reports =
        c.expected ? std::vector<std::string>{}
                   : std::vector<std::string>{"push subscription 4 email push settings for account 9 were dropped"};
    EXPECT_EQ(report_texts(reports), expected_reports) << c.name;
  }
}

TEST(PushSubscriptions, SubscriptionKeepsItsMembersAndTheConvertibleEntries) {
  PushSubscription s;
  s.number = 5;
  s.first_text = "device";
  s.second_text = "https://push.example/endpoint";
  s.wide_number = 77;
  s.third_text = "code";
  s.flag = true;
  s.types = {"Email", "Foo"};
  s.key_pair = std::pair{std::vector<uint8_t>{1, 2}, std::vector<uint8_t>{3}};
  s.email_entries = {PushEmailEntry{{"bogus"}, "low", 1}, PushEmailEntry{{"id"}, "low", 2}};
  std::vector<model::ReportItem> reports;
  const PushSubscriptionV1 v1 = convert_push_subscription(s, reports);
  EXPECT_EQ(v1, (PushSubscriptionV1{5, "device", "https://push.example/endpoint", 77, "code", 1, 1, s.key_pair,
                                    {EmailPushSetting{2, {v1::types::EmailPushProperty{uint8_t{0}}}, 1}}}));
  EXPECT_EQ(report_texts(reports), (std::vector<std::string>{
                                       "push subscription 5 type Foo has no v1 equivalent",
                                       "push subscription 5 email push settings for account 1 were dropped"}));
}

TEST(PushSubscriptions, ArchiveBytes) {
  using P = v1::types::EmailPushProperty;
  const PushSubscriptionV1 s{3, "a", "0123456789", 0x0102, "t", 1, 9, std::nullopt,
                             {EmailPushSetting{7, {P{uint8_t{16}}, P{Header{"X-Seven", v1::types::HeaderForm::Text, false}}}, 2}}};
  auto archive = archive_push_subscriptions(std::span(&s, 1));
  ASSERT_TRUE(archive);
  EXPECT_EQ(*archive, hex("30313233343536373839"                              // 0: second text
                          "10 00 0000000000000000 00"                         // 10: subject
                          "1A 01 582D536576656EFF 00"                         // 21: header X-Seven, asText
                          "07000000 E6FFFFFF 02000000 F4FFFFFF 00000000 02"   // 32: setting
                          "03000000 61FFFFFFFFFFFFFF 8A000000BFFFFFFF"        // 53: subscription
                          "0201000000000000 74FFFFFFFFFFFFFF 01 0900000000000000"
                          "00 00000000000000000000000000000000 ADFFFFFF01000000"
                          "BAFFFFFF01000000"));                               // 123: root
}

// A reader of the archive layout, for the round trip.
class SubscriptionReader {
 public:
  explicit SubscriptionReader(const std::vector<uint8_t>& a) : a_(a) {}

  std::vector<PushSubscriptionV1> read() {
    std::vector<PushSubscriptionV1> out;
    const auto [at, count] = span(a_.size() - 8);
    for (uint32_t i = 0; i < count; ++i) out.push_back(subscription(at + 70 * i));
    return out;
  }

 private:
  uint32_t u32(std::size_t p) const { return platform::codec::decode_fixed_le<uint32_t>(a_.data() + p); }
  uint64_t u64(std::size_t p) const { return platform::codec::decode_fixed_le<uint64_t>(a_.data() + p); }
  std::pair<std::size_t, uint32_t> span(std::size_t p) const {
    return {static_cast<std::size_t>(static_cast<int64_t>(p) + static_cast<int32_t>(u32(p))), u32(p + 4)};
  }
  std::string text(std::size_t p) const {
    auto r = v1::types::read_archived_string(a_, p);
    EXPECT_TRUE(r);
    return r ? std::string(a_.begin() + static_cast<std::ptrdiff_t>(r->first),
                           a_.begin() + static_cast<std::ptrdiff_t>(r->first + r->second))
             : "";
  }
  std::vector<uint8_t> bytes(std::size_t p) const {
    const auto [at, n] = span(p);
    return {a_.begin() + static_cast<std::ptrdiff_t>(at), a_.begin() + static_cast<std::ptrdiff_t>(at + n)};
  }
  PushSubscriptionV1 subscription(std::size_t p) const {
    PushSubscriptionV1 s{u32(p), text(p + 4), text(p + 12), u64(p + 20), text(p + 28), a_[p + 36], u64(p + 37),
                         std::nullopt, {}};
    if (a_[p + 45] == 1) s.keys = std::pair{bytes(p + 46), bytes(p + 54)};
    const auto [settings, count] = span(p + 62);
    for (uint32_t i = 0; i < count; ++i) {
      const std::size_t q = settings + 21 * i;
      EmailPushSetting setting{u32(q), {}, a_[q + 20]};
      EXPECT_EQ(span(q + 12).second, 0u);
      const auto [items, n] = span(q + 4);
      for (uint32_t k = 0; k < n; ++k) {
        const std::size_t r = items + 11 * k;
        if (a_[r] == 26) {
          setting.properties.push_back(
              {Header{text(r + 2), static_cast<v1::types::HeaderForm>(a_[r + 1]), a_[r + 10] == 1}});
        } else {
          setting.properties.push_back({uint8_t{a_[r]}});
        }
      }
      s.email_push.push_back(std::move(setting));
    }
    return s;
  }

  const std::vector<uint8_t>& a_;
};

TEST(PushSubscriptions, ArchiveRoundTrip) {
  using P = v1::types::EmailPushProperty;
  const std::vector<PushSubscriptionV1> subscriptions = {
      {1, "", "x", 0, std::string(300, 'y'), 0, 0, std::nullopt, {}},
      {2, "first text over eight", "second", UINT64_MAX, "third one", 1, (uint64_t{1} << 23) - 1,
       std::pair{std::vector<uint8_t>(65, 0x41), std::vector<uint8_t>{}},
       {EmailPushSetting{4, {}, 3},
        EmailPushSetting{5, {P{Header{"X-Long-Header-Name", v1::types::HeaderForm::URLs, true}}, P{uint8_t{25}}}, 1}}},
  };
  auto archive = archive_push_subscriptions(subscriptions);
  ASSERT_TRUE(archive);
  EXPECT_EQ(SubscriptionReader(*archive).read(), subscriptions);
}

}  // namespace
}  // namespace target_v1::pointers
