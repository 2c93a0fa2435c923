// The dead-property conversion of a groupware object over an SQLite target:
// the four outcomes, the warnings of left-out properties, the entry and
// container limits, the display name, and the failures of the stored read
// and the principal lookup.
#include "target_v1/dead/dead_properties.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "target_v1/sqlite_target.h"
#include "v1/common/inner.h"
#include "v1/common/storage/metadata.h"
#include "v1/common/storage/metadata/dead_property.h"
#include "v1/types/metadata/dead_property_read.h"

namespace target_v1::dead {
namespace {

using Event = model::DeadPropertyEvent;
using tw::testing::TempDir;

constexpr uint32_t kAccount = 7;
constexpr uint32_t kDocument = 42;

std::vector<Event> property_events(const std::string& name, const std::string& attributes, const std::string& text) {
  return {Event{Event::Kind::Start, name, attributes}, Event{Event::Kind::Text, text, std::nullopt},
          Event{Event::Kind::End, "", std::nullopt}};
}

// The dead properties of an encoded container as "{ns}name=text" lines.
std::string container_text(const std::vector<uint8_t>& container) {
  std::string out;
  v1::common::storage::metadata::DeadPropertyReader reader{v1::utils::codec::ByteCursor(container)};
  while (auto item = reader.next()) {
    auto text = v1::types::metadata::dead_property_text(item->value);
    std::string value = !text ? "?" : std::visit([](const auto& t) { return std::string(t); }, *text);
    out += "{" + std::string(item->ns.value_or("")) + "}" + std::string(item->name) + "=" + value + "\n";
  }
  return out;
}

class DeadPropertiesTest : public ::testing::Test {
 protected:
  DeadPropertiesTest() {
    target_.store = test_support::store_with_tables(dir_.path() / "target.sqlite");
    target_.principal = [this](uint32_t account_id) -> std::expected<PrincipalIds, v1::trc::Error> {
      ++principal_calls_;
      if (principal_fails_) return std::unexpected(v1::trc::Error(v1::trc::StoreEvent::UnexpectedError));
      return PrincipalIds{account_id + 100, 3};
    };
  }

  model::Result<MetadataPlan> convert(const std::vector<Event>& events, bool existing,
                                      std::optional<std::string> display_name = std::nullopt,
                                      model::Collection collection = model::Collection::Calendar) {
    DeadPropertyObject object;
    object.account_id = kAccount;
    object.document_id = kDocument;
    object.collection = collection;
    object.existing = existing;
    object.display_name = std::move(display_name);
    object.events = events;
    return convert_dead_properties(target_, object, reports_);
  }

  // Stores `container` as the object's metadata value; returns the stored bytes.
  std::vector<uint8_t> store_container(const std::vector<uint8_t>& container, uint8_t collection = 8) {
    auto sealed = v1::store::Archive::seal(container, SIZE_MAX);
    EXPECT_TRUE(sealed);
    v1::store::WriteBatch batch;
    batch.with_account_id(kAccount).with_collection(collection).with_document(kDocument);
    batch.set(v1::common::storage::kMetadataClass, *sealed);
    EXPECT_TRUE(target_.store.commit(batch));
    return *sealed;
  }

  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (const auto& r : reports_) out.push_back(r.message);
    return out;
  }

  TempDir dir_;
  MetadataTarget target_;
  std::vector<model::ReportItem> reports_;
  int principal_calls_ = 0;
  bool principal_fails_ = false;
};

TEST_F(DeadPropertiesTest, NothingToDoIsUntouchedWithoutReadsOrLookups) {
  MetadataTarget no_store = target_;
  no_store.store = v1::store::Store();  // any read would fail
  DeadPropertyObject object;
  object.account_id = kAccount;
  object.document_id = kDocument;
  auto plan = convert_dead_properties(no_store, object, reports_);
  ASSERT_TRUE(plan) << plan.error().to_string();
  EXPECT_EQ(plan->outcome, MetadataPlan::Untouched);

  auto existing = convert({}, true);  // read, nothing stored
  ASSERT_TRUE(existing) << existing.error().to_string();
  EXPECT_EQ(existing->outcome, MetadataPlan::Untouched);
  EXPECT_EQ(principal_calls_, 0);
}

TEST_F(DeadPropertiesTest, NamespacedPropertyIsStoredWithItsText) {
  auto plan = convert(property_events("p", "xmlns=\"DAV:\"", "x"), false);
  ASSERT_TRUE(plan) << plan.error().to_string();
  EXPECT_EQ(plan->outcome, MetadataPlan::Store);
  EXPECT_EQ(container_text(plan->container), "{DAV:}p=x\n");
  EXPECT_EQ(plan->container_entries, 1u);
  EXPECT_EQ(plan->container_kinds, 0x02);
  EXPECT_EQ(plan->kinds, 0x02);
  EXPECT_EQ(plan->summary, 0x2);
  EXPECT_EQ(plan->change_mode, 4);
  EXPECT_EQ(plan->principal_id, kAccount + 100);
  EXPECT_EQ(plan->tenant, 3u);
  EXPECT_FALSE(plan->previous_present);
  EXPECT_TRUE(reports_.empty());
}

TEST_F(DeadPropertiesTest, StoredContainerWithoutPropertiesIsDeleted) {
  auto first = convert(property_events("p", "", "x"), false);
  ASSERT_TRUE(first);
  const auto stored = store_container(first->container);
  auto plan = convert({}, true);
  ASSERT_TRUE(plan) << plan.error().to_string();
  EXPECT_EQ(plan->outcome, MetadataPlan::Delete);
  EXPECT_TRUE(plan->previous_present);
  EXPECT_EQ(plan->previous_size, stored.size());
  EXPECT_EQ(plan->previous_check, v1::common::storage::read_trailer(stored).check);
  EXPECT_EQ(plan->previous_kinds, 0x02);
  EXPECT_EQ(plan->kinds, 0);
  EXPECT_EQ(plan->summary, 0);
  EXPECT_TRUE(plan->container.empty());
}

TEST_F(DeadPropertiesTest, SecondRunOverTheSameDataIsUnchanged) {
  const auto events = property_events("p", "xmlns=\"urn:a\"", "x");
  auto first = convert(events, false, "Name", model::Collection::FileNode);
  ASSERT_TRUE(first);
  store_container(first->container, static_cast<uint8_t>(model::Collection::FileNode));
  const int lookups = principal_calls_;
  auto second = convert(events, true, "Name", model::Collection::FileNode);
  ASSERT_TRUE(second) << second.error().to_string();
  EXPECT_EQ(second->outcome, MetadataPlan::Unchanged);
  EXPECT_EQ(second->kinds, first->kinds);
  EXPECT_EQ(second->summary, 0x2 | 0x4);
  EXPECT_EQ(principal_calls_, lookups);

  auto changed = convert(property_events("p", "xmlns=\"urn:a\"", "y"), true, "Name", model::Collection::FileNode);
  ASSERT_TRUE(changed);
  EXPECT_EQ(changed->outcome, MetadataPlan::Store);
  EXPECT_TRUE(changed->previous_present);
}

TEST_F(DeadPropertiesTest, DisplayNameReplacesTheEventsDisplayName) {
  auto plan = convert(property_events("displayname", "xmlns=\"DAV:\"", "from events"), false, "Holidays",
                      model::Collection::FileNode);
  ASSERT_TRUE(plan);
  EXPECT_EQ(container_text(plan->container), "{DAV:}displayname=Holidays\n");
  EXPECT_EQ(plan->summary, 0x4);

  auto only_name = convert({}, false, "", model::Collection::FileNode);
  ASSERT_TRUE(only_name);
  EXPECT_EQ(only_name->outcome, MetadataPlan::Store);
  EXPECT_EQ(only_name->container_entries, 1u);
  EXPECT_EQ(only_name->kinds, 0x02);
  EXPECT_EQ(only_name->summary, 0x4);
}

TEST_F(DeadPropertiesTest, InvalidPropertiesAndPrefixedAttributesAreReported) {
  std::vector<Event> events = property_events("1p", "xmlns=\"DAV:\"", "a");
  for (const auto& e : property_events("1p", "", "b")) events.push_back(e);
  for (const auto& e : property_events("prop", "xmlns=\"DAV:\" D:foo=\"1\"", "c")) events.push_back(e);
  auto plan = convert(events, false);
  ASSERT_TRUE(plan);
  EXPECT_EQ(messages(), (std::vector<std::string>{
                            "dead property {DAV:}1p is not valid v1 metadata: invalid XML name",
                            "dead property {}1p is not valid v1 metadata: invalid XML name",
                            "dead property {DAV:}prop: attribute D:foo was dropped, v0.16 did not store the namespace "
                            "of its prefix",
                        }));
  EXPECT_EQ(reports_[0].explanation, model::Explanation::with_text(model::Explanation::Kind::DeadProperty, "{DAV:}1p"));
  EXPECT_EQ(reports_[2].explanation, model::Explanation::dead_attribute("{DAV:}prop", "D:foo"));
  EXPECT_EQ(reports_[2].object, model::ReportObject::document(model::Collection::Calendar, kDocument));
  EXPECT_EQ(reports_[2].category, model::ReportCategory::Dropped);
  EXPECT_EQ(reports_[2].severity, model::Severity::Warning);
  EXPECT_EQ(container_text(plan->container), "{DAV:}prop=c\n");
}

TEST_F(DeadPropertiesTest, EntrySizeLimitIsInclusive) {
  const auto events = property_events("p", "", std::string(100, 'x'));
  v1::types::metadata::MetadataEntries scratch;
  v1::common::storage::metadata::DeadPropertyValue value;
  value.children.push_back(v1::types::metadata::XmlNode{std::string(100, 'x')});
  const auto size = v1::common::storage::metadata::check_dead_property(scratch, "p", std::nullopt, value);
  ASSERT_TRUE(size);

  target_.limits.max_entry_size = *size;
  auto at_limit = convert(events, false);
  ASSERT_TRUE(at_limit);
  EXPECT_EQ(at_limit->outcome, MetadataPlan::Store);
  EXPECT_TRUE(reports_.empty());

  target_.limits.max_entry_size = *size - 1;
  auto above = convert(events, false);
  ASSERT_TRUE(above);
  EXPECT_EQ(above->outcome, MetadataPlan::Unchanged);
  EXPECT_EQ(messages(), (std::vector<std::string>{"dead property {}p has " + std::to_string(*size) +
                                                  " bytes, above the v1 limit (raise Metadata.maxEntrySize to keep "
                                                  "it)"}));
}

TEST_F(DeadPropertiesTest, ContainerLimitsDropTheWholeContainer) {
  auto many = [](int n) {
    std::vector<Event> events;
    for (int i = 0; i < n; ++i)
      for (const auto& e : property_events("p" + std::to_string(i), "", "v")) events.push_back(e);
    return events;
  };
  auto at_limit = convert(many(128), false);
  ASSERT_TRUE(at_limit);
  EXPECT_EQ(at_limit->outcome, MetadataPlan::Store);
  EXPECT_EQ(at_limit->container_entries, 128u);

  auto over = convert(many(129), false);
  ASSERT_TRUE(over);
  EXPECT_EQ(over->outcome, MetadataPlan::Unchanged);
  EXPECT_EQ(over->kinds, 0);
  EXPECT_EQ(messages(), (std::vector<std::string>{"dead properties exceed the v1 container limits and were dropped "
                                                  "(raise the Metadata limits to keep them): Entries { count: 129, "
                                                  "max: 128 }"}));
  EXPECT_EQ(reports_[0].explanation, model::Explanation::simple(model::Explanation::Kind::DeadProperties));

  store_container(at_limit->container);
  auto over_stored = convert(many(129), true);
  ASSERT_TRUE(over_stored);
  EXPECT_EQ(over_stored->outcome, MetadataPlan::Delete);

  reports_.clear();
  target_.limits.max_size = at_limit->container.size();
  auto size_at_limit = convert(many(128), false);
  ASSERT_TRUE(size_at_limit);
  EXPECT_EQ(size_at_limit->outcome, MetadataPlan::Store);
  target_.limits.max_size = at_limit->container.size() - 1;
  auto size_over = convert(many(128), false);
  ASSERT_TRUE(size_over);
  EXPECT_EQ(size_over->outcome, MetadataPlan::Unchanged);
  EXPECT_EQ(messages(), (std::vector<std::string>{
                            "dead properties exceed the v1 container limits and were dropped (raise the Metadata "
                            "limits to keep them): ContainerSize { size: " +
                            std::to_string(at_limit->container.size()) +
                            ", max: " + std::to_string(at_limit->container.size() - 1) + " }"}));
}

TEST_F(DeadPropertiesTest, UnreadableStoredContainerFailsWithItsContexts) {
  store_container({0x07, 0x00, 0x00});
  auto plan = convert(property_events("p", "", "x"), true);
  ASSERT_FALSE(plan);
  EXPECT_EQ(plan.error().error_class(), model::ErrorClass::Account);
  EXPECT_NE(plan.error().message().find("accountId = 7"), std::string::npos) << plan.error().message();
  EXPECT_NE(plan.error().message().find("documentId = 42"), std::string::npos) << plan.error().message();
  EXPECT_TRUE(reports_.empty());
}

TEST_F(DeadPropertiesTest, FailedPrincipalLookupKeepsTheWarnings) {
  principal_fails_ = true;
  auto plan = convert(property_events("1p", "", "x"), false, "Name");
  ASSERT_FALSE(plan);
  EXPECT_EQ(plan.error().error_class(), model::ErrorClass::Transient);
  EXPECT_EQ(reports_.size(), 1u);
}

// A server's principal lookup (here over an empty registry, where only the
// reserved recovery administrator exists); a server without a settings
// core gives the default limits.
TEST(DeadPropertiesServer, TakesPrincipalsFromTheServer) {
  TempDir dir;
  const v1::store::Store store = test_support::store_with_tables(dir.path() / "target.sqlite");
  const v1::store::Registry registry(store, v1::store::Registry::Settings{});
  v1::store::registry::Bootstrap bootstrap(registry);
  auto inner = std::make_shared<v1::common::Inner>();
  inner->caches = v1::common::cache::Caches::build(bootstrap, registry,
                                                   v1::common::cache::swap::SwapStores{store, std::nullopt});
  const MetadataTarget target = MetadataTarget::of(v1::common::Server{inner, nullptr}, store);
  EXPECT_EQ(target.limits.max_entry_size, 8192u);
  EXPECT_EQ(target.limits.max_size, 65536u);
  EXPECT_EQ(target.limits.max_entries, 128u);

  const std::vector<Event> events = property_events("p", "", "x");
  DeadPropertyObject object;
  object.account_id = 4294967295;
  object.document_id = 1;
  object.events = events;
  std::vector<model::ReportItem> reports;
  auto plan = convert_dead_properties(target, object, reports);
  ASSERT_TRUE(plan) << plan.error().to_string();
  EXPECT_EQ(plan->outcome, MetadataPlan::Store);
  EXPECT_EQ(plan->principal_id, 4294967295u);
  EXPECT_EQ(plan->tenant, std::nullopt);

  object.account_id = kAccount;
  auto missing = convert_dead_properties(target, object, reports);
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().message().find("Account not found."), std::string::npos) << missing.error().message();
}

}  // namespace
}  // namespace target_v1::dead
