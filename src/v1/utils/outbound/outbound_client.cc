#include "v1/utils/outbound/outbound_client.h"

#include <string>

namespace v1::utils::outbound {
namespace {

platform::http::Refusal refusal(OutboundError e) {
  return {static_cast<uint8_t>(e), std::string(message(e))};
}

}  // namespace

platform::http::AddressFilter PublicResolver::filter() {
  return {[](const sockaddr* address) { return is_public_address(address); },
          refusal(OutboundError::NonPublicAddress)};
}

std::optional<OutboundClient> OutboundClient::build(platform::http::HttpClientBuilder builder, OutboundPolicy policy,
                                                    bool follow_redirects) {
  using platform::http::RedirectPolicy;
  const bool restricted = policy != OutboundPolicy::Unrestricted;
  if (!follow_redirects) {
    builder.redirect(RedirectPolicy::none());
  } else if (!restricted) {
    builder.redirect(RedirectPolicy::limited(3));
  } else {
    builder.redirect(RedirectPolicy::custom(
        [policy](const std::vector<std::string>& visited,
                 const std::string& target) -> std::expected<RedirectPolicy::Action, platform::http::Refusal> {
          auto checked = check_redirect(policy, visited.size(), target);
          if (!checked) return std::unexpected(refusal(checked.error()));
          return RedirectPolicy::Action::Follow;
        }));
  }
  if (restricted) {
    builder.no_proxy();
    builder.address_filter(PublicResolver::filter());
  }
  auto client = builder.build();
  if (!client) return std::nullopt;
  return OutboundClient{std::move(*client), policy};
}

std::optional<OutboundClient> OutboundClient::finish(const platform::http::HttpClientBuilder& builder,
                                                     OutboundPolicy policy) {
  auto client = builder.build();
  if (!client) return std::nullopt;
  return OutboundClient{std::move(*client), policy};
}

std::expected<platform::http::RequestBuilder, OutboundError> guarded_get(OutboundPolicy policy,
                                                                         const std::optional<OutboundClient>& client,
                                                                         std::string_view url) {
  auto parsed = platform::http::Url::parse(url);
  if (!parsed) return std::unexpected(OutboundError::InvalidUrl);
  if (auto checked = check_url(policy, *parsed); !checked) return std::unexpected(checked.error());
  if (!client) return std::unexpected(OutboundError::Unavailable);
  return client->client.get(parsed->text);
}

}  // namespace v1::utils::outbound
