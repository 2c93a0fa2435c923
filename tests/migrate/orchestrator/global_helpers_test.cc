#include <gtest/gtest.h>

#include "fakes.h"
#include "migrate/orchestrator/data_type_names.h"
#include "migrate/orchestrator/final_generation.h"
#include "migrate/orchestrator/queued_message_check.h"

namespace {

using migrate::orchestrator::global::FinalGeneration;
using Open = FinalGeneration::Open;
using Done = FinalGeneration::Done;

TEST(FinalGeneration, ParsesBothForms) {
  EXPECT_EQ(FinalGeneration::parse("open 12 15"), (FinalGeneration{Open{12, 15}}));
  EXPECT_EQ(FinalGeneration::parse("open +12 15"), (FinalGeneration{Open{12, 15}}));
  EXPECT_EQ(FinalGeneration::parse("open -3 4"), (FinalGeneration{Open{-3, 4}}));
  EXPECT_EQ(FinalGeneration::parse("done 7"), (FinalGeneration{Done{7}}));
  for (auto bad : {"open 12", "open  12 15", "open 12 15 ", "open 12 x", "open + 15", "open 1 12345678901234567890",
                   "done ", "done 1 2", "OPEN 1 2", "opened 1 2", "done"}) {
    EXPECT_FALSE(FinalGeneration::parse(bad).has_value()) << bad;
  }
}

TEST(FinalGeneration, FormatsAndRoundTrips) {
  EXPECT_EQ(((FinalGeneration{Open{-1, 2}})).format(), "open -1 2");
  EXPECT_EQ(((FinalGeneration{Done{40}})).format(), "done 40");
  for (FinalGeneration g : {(FinalGeneration{Open{INT64_MIN, INT64_MAX}}), (FinalGeneration{Done{0}})}) {
    EXPECT_EQ(FinalGeneration::parse(g.format()), g);
  }
}

TEST(FinalGeneration, ChoosesTheResumedGeneration) {
  using migrate::orchestrator::global::choose_generation;
  EXPECT_EQ(choose_generation("open 40 41", 42, {41}), 40);
  EXPECT_EQ(choose_generation("open 40 41", 42, {}), 42);
  EXPECT_EQ(choose_generation("done 40", 42, {41}), 42);
  EXPECT_EQ(choose_generation("junk", 42, {41}), 42);
  EXPECT_EQ(choose_generation(std::nullopt, 42, {}), 42);
}

TEST(DataTypeNames, SortedNamesOfTheSetBits) {
  using migrate::orchestrator::data_type_names;
  using migrate::orchestrator::UnknownTypeBits;
  using V = std::vector<std::string>;
  EXPECT_EQ(data_type_names(0b11001, UnknownTypeBits::Ignore), (V{"Email", "Mailbox", "Thread"}));
  EXPECT_EQ(data_type_names(1u << 14 | 1u << 13, UnknownTypeBits::Ignore), (V{"Calendar", "CalendarEvent"}));
  EXPECT_EQ(data_type_names(1u << 15 | 1u << 14, UnknownTypeBits::Ignore),
            (V{"CalendarEvent", "CalendarEventNotification"}));
  EXPECT_EQ(data_type_names(1u << 10 | 1u << 3, UnknownTypeBits::Ignore), (V{"MDN", "Mailbox"}));
  EXPECT_EQ(data_type_names(uint64_t{1} << 40, UnknownTypeBits::Ignore), V{});
  EXPECT_EQ(data_type_names(uint64_t{1} << 40, UnknownTypeBits::EmptyName), V{""});
  EXPECT_EQ(data_type_names(0, UnknownTypeBits::EmptyName), V{});
}

TEST(QueuedMessageCheck, RefusesMessagesWhoseBlobIsMissing) {
  using migrate::orchestrator::global::check_queued_message_blob;
  using tw::testing::hash_of;
  std::vector<model::ReportItem> items;
  EXPECT_TRUE(check_queued_message_blob({}, items, 1, hash_of(1)));
  const std::vector<model::BlobHash> missing = {hash_of(2), hash_of(4)};
  EXPECT_TRUE(check_queued_message_blob(missing, items, 1, hash_of(3)));
  EXPECT_TRUE(items.empty());
  EXPECT_FALSE(check_queued_message_blob(missing, items, 9, hash_of(2)));
  EXPECT_FALSE(check_queued_message_blob(missing, items, 10, hash_of(4)));
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].message,
            "the message blob 0202020202020202020202020202020202020202020202020202020202020202 is missing in the "
            "source; the queued message was not copied");
  EXPECT_EQ(items[0].object, model::ReportObject::named("queuedMessage", 9));
  EXPECT_EQ(items[0].severity, model::Severity::Error);
  EXPECT_EQ(items[0].category, model::ReportCategory::Skipped);
  EXPECT_EQ(items[0].disposition, 2);
  ASSERT_TRUE(items[0].explanation.has_value());
  EXPECT_EQ(items[0].explanation->to_text(), "missing");
}

}  // namespace
