#include "model/category.h"

#include <gtest/gtest.h>

namespace model {
namespace {

constexpr const char* kAll =
    "settings,principals,mail,calendars,contacts,files,sieve,identities,push_subscriptions,spam_samples,"
    "reports,archive,spam_model,queue,tasks,telemetry";

TEST(Category, NumbersNamesAndBits) {
  auto all = Category::all();
  for (std::size_t i = 0; i < Category::COUNT; ++i) {
    EXPECT_EQ(all[i].number(), i);
    EXPECT_EQ(all[i].bit(), 1u << i);
  }
  EXPECT_EQ(Category(Category::PushSubscriptions).name(), "push_subscriptions");
  EXPECT_EQ(Category(Category::Telemetry).number(), 15);
  EXPECT_EQ(Category::ALL, 0xFFFF);
}

TEST(Category, FromNameTrimsAndIgnoresAsciiCase) {
  struct Case {
    const char* text;
    Category expected;
  };
  const Case cases[] = {
      {"mail", Category::Mail},           {"Mail", Category::Mail},
      {"MAIL", Category::Mail},           {"  mail\t", Category::Mail},
      {"\xC2\xA0queue\xE3\x80\x80", Category::Queue},  // no-break space, ideographic space
      {"Spam_Model", Category::SpamModel},
  };
  for (const auto& c : cases) {
    auto got = Category::from_name(c.text);
    ASSERT_TRUE(got) << c.text;
    EXPECT_EQ(*got, c.expected) << c.text;
  }
}

TEST(Category, FromNameRefusesUnknownNames) {
  // E2 80 followed by a space is no white space: malformed bytes are never
  // trimmed, and neither is the character after them.
  for (const char* text : {"", "bogus", "queues", "spam model", "\xE2\x80 mail", "mail\xE2\x80\x20"}) {
    auto got = Category::from_name(text);
    ASSERT_FALSE(got) << text;
    EXPECT_EQ(got.error(), std::string("unknown category ") + text + " (known: " + kAll + ")");
  }
}

TEST(Category, JoinNames) {
  EXPECT_EQ(Category::join_names(0), "");
  EXPECT_EQ(Category::join_names(1u << 20), "");
  EXPECT_EQ(Category::join_names((1u << 0) | (1u << 2) | (1u << 13)), "settings,mail,queue");
  EXPECT_EQ(Category::join_names(Category(Category::Mail).bit() | Category(Category::Settings).bit()), "settings,mail");
  EXPECT_EQ(Category::join_names(Category(Category::Telemetry).bit()), "telemetry");
  EXPECT_EQ(Category::join_names(Category::ALL), kAll);
}

TEST(Category, OfRegistryObject) {
  struct Case {
    const char* kind;
    Category expected;
  };
  const Case cases[] = {
      {"Account", Category::Principals},
      {"x:Account", Category::Principals},
      {"PublicKey", Category::Principals},
      {"MaskedEmail", Category::Principals},
      {"MailingList", Category::Principals},
      {"Tenant", Category::Principals},
      {"Role", Category::Principals},
      {"x:Domain", Category::Principals},
      {"AppPassword", Category::Principals},
      {"AccountPassword", Category::Principals},
      {"OAuthClient", Category::Principals},
      {"ApiKey", Category::Principals},
      {"SpamTrainingSample", Category::SpamSamples},
      {"DmarcExternalReport", Category::Reports},
      {"TlsExternalReport", Category::Reports},
      {"x:ArfExternalReport", Category::Reports},
      {"ArchivedItem", Category::Archive},
      {"QueuedMessage", Category::Queue},
      // Outbound report aggregates travel with the queue.
      {"DmarcInternalReport", Category::Queue},
      {"x:TlsInternalReport", Category::Queue},
      {"Task", Category::Tasks},
      {"Metric", Category::Telemetry},
      {"Trace", Category::Telemetry},
      // Everything else is settings: unknown kinds, other letter case, only
      // one prefix removed, the prefix alone and the empty name.
      {"SpamTag", Category::Settings},
      {"x:SpamTag", Category::Settings},
      {"account", Category::Settings},
      {"x:x:Account", Category::Settings},
      {"X:Account", Category::Settings},
      {" Account", Category::Settings},
      {"Accounts", Category::Settings},
      {"Tracer", Category::Settings},
      {"x:", Category::Settings},
      {"x", Category::Settings},
      {"", Category::Settings},
  };
  for (const auto& c : cases) EXPECT_EQ(Category::of_registry_object(c.kind), c.expected) << c.kind;
}

}  // namespace
}  // namespace model
