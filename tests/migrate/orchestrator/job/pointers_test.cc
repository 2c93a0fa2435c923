#include <gtest/gtest.h>

#include "job_fakes.h"

namespace job = migrate::orchestrator::job;
using model::Category;
using tw::testing::JobHarness;
using tw::testing::make_job;

namespace {

model::AccountPointers every_pointer() {
  model::AccountPointers p;
  p.active_script = std::optional<uint32_t>(4);
  p.default_calendar = std::optional<uint32_t>(5);
  p.default_address_book = std::optional<uint32_t>();
  p.identity_addresses = std::optional<uint64_t>(7);
  p.participant_identities = std::optional<model::records::ParticipantIdentities>(std::in_place);
  p.push_subscriptions = std::optional<model::PushSubscriptionList>();
  return p;
}

// Which fields are carried, in field order.
std::string carried(const model::AccountPointers& p) {
  std::string out;
  out += p.active_script ? 'S' : '-';
  out += p.default_calendar ? 'C' : '-';
  out += p.default_address_book ? 'A' : '-';
  out += p.identity_addresses ? 'I' : '-';
  out += p.participant_identities ? 'P' : '-';
  out += p.push_subscriptions ? 'U' : '-';
  return out;
}

TEST(CopyPointers, KeepsWhatTheCategoriesAndTheScopeSelect) {
  struct Case {
    model::CategorySet categories;
    job::PointerScope scope;
    std::optional<std::string> written;
  };
  const model::CategorySet all = model::Category::ALL;
  const Case cases[] = {
      {all, job::PointerScope::All, "SCAIPU"},
      {all, job::PointerScope::AllButSieve, "-CAIPU"},
      {all, job::PointerScope::SieveOnly, "S-----"},
      {all & ~model::Category(model::Category::Sieve).bit(), job::PointerScope::SieveOnly, std::nullopt},
      {all & ~model::Category(model::Category::Calendars).bit() & ~model::Category(model::Category::PushSubscriptions).bit(),
       job::PointerScope::AllButSieve, "--AI--"},
  };
  for (const auto& c : cases) {
    JobHarness h;
    auto settings = tw::testing::test_settings();
    settings.categories = c.categories;
    auto ctx = h.context(settings);
    h.src->pointers = every_pointer();
    auto j = make_job(*ctx, 3, 10);
    ASSERT_TRUE(job::copy_pointers(j, c.scope));
    if (!c.written) {
      EXPECT_TRUE(h.tgt->pointer_writes.empty());
    } else {
      ASSERT_EQ(h.tgt->pointer_writes.size(), 1u);
      EXPECT_EQ(carried(h.tgt->pointer_writes[0]), *c.written);
    }
  }
}

TEST(CopyPointers, AFullCopyWritesThePointersAfterTheContainersAndAfterTheScripts) {
  JobHarness h;
  auto ctx = h.context();
  h.src->pointers = every_pointer();
  h.src->documents[{3, model::Collection::Mailbox}] = {1};
  ASSERT_TRUE(job::copy_account(*ctx, {3, std::nullopt, 10, {}}, {}));
  // After addressBook, then after sieveScript.
  ASSERT_EQ(h.tgt->pointer_writes.size(), 2u);
  EXPECT_EQ(carried(h.tgt->pointer_writes[0]), "-CAIPU");
  EXPECT_EQ(carried(h.tgt->pointer_writes[1]), "S-----");
}

}  // namespace
