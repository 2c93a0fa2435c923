// The AcmeProvider kind beyond its case table
// (tests/fixtures/registry/v016/acme_provider.toml): the default directory,
// the stored tail of a negative count, values of older revisions and the
// size of the generic value.
#include <gtest/gtest.h>

#include "kind_test_util.h"
#include "v016/registry/schema.h"

namespace v016::registry {
namespace {

using namespace testing;
using schema::AcmeProvider;

const char* kAcme = "AcmeProvider";

TEST(AcmeProviderTest, EmptyObjectHasADirectory) {
  EXPECT_FALSE(read(kAcme, "{}").get<AcmeProvider>()->directory.empty());
}

TEST(AcmeProviderTest, NegativeRetryCountIsStoredInTenBytes) {
  auto enc = read(kAcme, R"({"maxRetries": -1, "memberTenantId": "b"})").encode();
  EXPECT_EQ(std::vector<std::uint8_t>(enc.end() - 14, enc.end()), hex("FF FF FF FF FF FF FF FF FF 01 01 01 00 00"));
}

TEST(AcmeProviderTest, OlderRevisions) {
  // Revision 0 ends after memberTenantId.
  auto r0 = decode(kAcme, "00 00 00 00 00 00 01 0A 00");
  EXPECT_FALSE(r0.get<AcmeProvider>()->preferredChain);
  EXPECT_FALSE(r0.get<AcmeProvider>()->reuseKey);
  EXPECT_TRUE(decodes(kAcme, "01 00 00 00 00 00 01 0A 00 00"));
  EXPECT_TRUE(decodes(kAcme, "02 00 00 00 00 00 01 0A 00 00 01 77 77"));
}

TEST(AcmeProviderTest, GenericValueHasTenMembers) {
  EXPECT_EQ(value_json(read(kAcme, R"({"contact": {"a": true}, "accountKey": "key"})")).size(), 10u);
}

}  // namespace
}  // namespace v016::registry
