#include "model/collection.h"

#include <gtest/gtest.h>

#include "model/error.h"
#include "model/log_kind.h"

namespace model {
namespace {

TEST(Collection, NamesAndNumbersRoundTrip) {
  const char* names[] = {"email",       "mailbox",     "thread",   "identity", "emailSubmission",
                         "sieveScript", "pushSubscription", "principal", "calendar", "calendarEvent",
                         "addressBook", "contactCard", "fileNode", "calendarEventNotification"};
  for (uint8_t n = 0; n < COLLECTION_COUNT; ++n) {
    auto c = collection_from_number(n);
    ASSERT_TRUE(c);
    EXPECT_EQ(collection_name(*c), names[n]);
    EXPECT_EQ(collection_from_name(names[n]), c);
  }
  EXPECT_FALSE(collection_from_number(14));
  EXPECT_FALSE(collection_from_name("Email"));
  EXPECT_FALSE(collection_from_name("note"));
}

TEST(LogKind, VanishedKindsSitAtTheTopOfTheByte) {
  EXPECT_EQ(static_cast<int>(LogKind::ShareNotification), 9);
  EXPECT_EQ(static_cast<int>(LogKind::VanishedEmail), 251);
  EXPECT_EQ(static_cast<int>(LogKind::VanishedFileNode), 254);
}

}  // namespace
}  // namespace model

namespace {

TEST(CollectionErrors, WrongCollectionNamesBoth) {
  auto e = model::wrong_collection_error(model::Collection::Calendar, model::Collection::Email);
  EXPECT_EQ(e.to_string(), "account error: source returned calendar records when email was requested");
}

}  // namespace
