#include <gtest/gtest.h>

#include "generic/utils/http/http.h"
#include "v1/utils/outbound/outbound_client.h"

namespace v1::utils::outbound {
namespace {

TEST(GuardedGet, WithABuiltClient) {
  auto builder = generic::utils::http::http_client_builder(false);
  ASSERT_TRUE(builder);
  auto client = OutboundClient::build(*builder, OutboundPolicy::PublicHttps, true);
  ASSERT_TRUE(client);
  EXPECT_TRUE(guarded_get(OutboundPolicy::PublicHttps, client, "https://example.org/"));
  EXPECT_EQ(guarded_get(OutboundPolicy::PublicHttps, client, "https://192.168.0.1/").error(),
            OutboundError::NonPublicAddress);
}

}  // namespace
}  // namespace v1::utils::outbound
