#include "migrate/orchestrator/settings_copy/list_source_objects.h"

#include <gtest/gtest.h>

#include "migrate/orchestrator/settings_copy/registry_doubles.h"

namespace {

using namespace tw::testing;
namespace settings_copy = migrate::orchestrator::settings_copy;

migrate::orchestrator::retry::RetryPolicy fast_policy() { return test_settings().retry; }

TEST(ListSourceObjects, ReadsEveryKindPageByPage) {
  RegistrySource source;
  source.put("Domain", {{"Domain", 1, {}}, {"Domain", 2, {}}, {"Domain", 3, {}}});
  source.put("Email", {{"Email", std::nullopt, {}}});
  source.unreadable = {{"Domain", 9}, {"Account", 4}, {"Account", std::nullopt}};
  auto listing = settings_copy::list_source_objects(fast_policy(), source, 0);
  ASSERT_TRUE(listing) << listing.error().to_string();
  ASSERT_EQ(listing->objects.size(), 4u);
  EXPECT_EQ(listing->objects[3].kind, "Email");
  // Pages of one object; a full kind ends with an empty page; a singleton
  // ends its kind.
  EXPECT_EQ(source.page_calls, (std::vector<std::string>{"Domain@-", "Domain@1", "Domain@2", "Domain@3", "Email@-"}));
  // Each page's unreadable keys once, sorted.
  EXPECT_EQ(listing->unreadable,
            (std::vector<model::RegistryRef>{{"Account", std::nullopt}, {"Account", 4}, {"Domain", 9}}));
}

TEST(ListSourceObjects, APageThatDoesNotAdvanceIsFatal) {
  class StuckSource : public RegistrySource {
   public:
    model::Result<model::RegistryListing> registry_page(const std::string& kind, std::optional<uint64_t>,
                                                        uint64_t) override {
      return model::RegistryListing{{{kind, 5, {}}}, {}};
    }
  };
  StuckSource source;
  source.put("Domain", {{"Domain", 5, {}}});
  auto listing = settings_copy::list_source_objects(fast_policy(), source, 10);
  ASSERT_FALSE(listing);
  EXPECT_EQ(listing.error(), model::Error::fatal("source registry page for Domain did not advance past id 5"));
}

TEST(ListSourceObjects, TransientErrorsRepeatOnlyTheCall) {
  RegistrySource source;
  source.put("Domain", {{"Domain", 1, {}}});
  int failures = 2;
  source.fail = [&](std::string_view op) -> std::optional<model::Error> {
    if (op == "registry_page" && failures-- > 0) return model::Error(model::ErrorClass::Transient, "busy");
    return std::nullopt;
  };
  auto listing = settings_copy::list_source_objects(fast_policy(), source, 10);
  ASSERT_TRUE(listing);
  EXPECT_EQ(listing->objects.size(), 1u);

  source.fail = [](std::string_view op) -> std::optional<model::Error> {
    if (op == "registry_kinds") return model::Error(model::ErrorClass::Account, "broken");
    return std::nullopt;
  };
  EXPECT_EQ(settings_copy::list_source_objects(fast_policy(), source, 10).error().message(), "broken");
}

}  // namespace
