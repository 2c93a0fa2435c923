// The Web Push signer: key and contact as given, a fresh shared cache.
#include "generic/webpush/vapid_signer.h"

#include <gtest/gtest.h>

namespace generic::webpush {
namespace {

TEST(VapidSigner, TakesKeyAndContactWithAFreshCache) {
  auto key = std::shared_ptr<evp_pkey_st>();
  VapidSigner a = VapidSigner::create(key, std::string("mailto:postmaster@example.org"));
  VapidSigner b = VapidSigner::create(key, std::nullopt);
  EXPECT_EQ(a.contact, "mailto:postmaster@example.org");
  EXPECT_FALSE(b.contact.has_value());
  ASSERT_TRUE(a.cache && b.cache);
  EXPECT_NE(a.cache, b.cache);
  EXPECT_TRUE(a.cache->entries.empty());
  // Each cache draws its own hash keys.
  const auto& ha = a.cache->entries.hash_function();
  const auto& hb = b.cache->entries.hash_function();
  EXPECT_TRUE(ha.k0 != hb.k0 || ha.k1 != hb.k1);
}

}  // namespace
}  // namespace generic::webpush
