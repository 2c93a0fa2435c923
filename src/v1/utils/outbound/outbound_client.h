// An HTTP client built under an outbound policy, and the guarded GET that
// checks a URL against the policy before it builds the request.
//
// Under a restricted policy the client uses no proxy (not even one from the
// environment), connects only to public addresses (a non-public address is
// refused when the connection is about to be made, after resolution) and
// checks each redirect target; at most 3 redirects are followed.
#pragma once

#include <expected>
#include <optional>
#include <string_view>

#include "platform/http/client.h"
#include "v1/utils/outbound/policy.h"

namespace v1::utils::outbound {

// The host-name resolution guard: the HTTP client resolves names itself and
// asks this filter before each connection; only public addresses pass. A
// host none of whose addresses is public fails with NonPublicAddress.
struct PublicResolver {
  static platform::http::AddressFilter filter();
};

struct OutboundClient {
  platform::http::HttpClient client;
  OutboundPolicy policy;

  // Installs the pieces `policy` needs on the caller's configured builder and
  // builds the client; nothing when building fails.
  static std::optional<OutboundClient> build(platform::http::HttpClientBuilder builder, OutboundPolicy policy,
                                             bool follow_redirects);
  // Builds the client unchanged (the caller set its own proxy, say).
  static std::optional<OutboundClient> finish(const platform::http::HttpClientBuilder& builder,
                                              OutboundPolicy policy);
};

// InvalidUrl when `url` does not parse, the refusal of check_url, then
// Unavailable when there is no client; otherwise a GET request for the URL.
std::expected<platform::http::RequestBuilder, OutboundError> guarded_get(OutboundPolicy policy,
                                                                         const std::optional<OutboundClient>& client,
                                                                         std::string_view url);

}  // namespace v1::utils::outbound
