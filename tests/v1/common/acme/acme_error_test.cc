#include "v1/common/acme/acme_error.h"

#include <gtest/gtest.h>

namespace v1::common::acme {
namespace {

using v1::store::registry::ObjectId;
using v1::store::registry::WriteResult;
using K = AcmeError::Kind;

TEST(AcmeError, Texts) {
  AcmeError rate = AcmeError::with_text(K::RateLimited, "");
  EXPECT_EQ(rate.to_string(), "Rate limited. Retry after some time");
  rate.retry_after = 30;
  EXPECT_EQ(rate.to_string(), "Rate limited. Retry after 30 seconds");

  struct Case {
    K kind;
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {K::Http, "bad status", "HTTP error: bad status"},
      {K::Json, "EOF", "JSON error: EOF"},
      {K::Crypto, "Failed to parse PEM: no block", "Cryptographic error: Failed to parse PEM: no block"},
      {K::InvalidRequest, "x", "Invalid request: x"},
      {K::Dns, "x", "DNS error: x"},
      {K::AuthenticationFailed, "x", "Authentication failed: x"},
      {K::InvalidOrder, "x", "Order is invalid: x"},
      {K::Internal, "x", "Internal error: x"},
      {K::OrderTimeout, "", "Order processing timed out"},
      {K::AuthTimeout, "", "Authentication timed out"},
  };
  for (const Case& c : cases) EXPECT_EQ(AcmeError::with_text(c.kind, c.text).to_string(), c.expected);
}

TEST(AcmeError, HttpClientChain) {
  AcmeError e;
  e.kind = K::HttpClient;
  e.http = {"request failed", {"connection refused", "", "refused"}};
  EXPECT_EQ(e.to_string(), "HTTP error: request failed: connection refused");
}

TEST(AcmeError, NotDueShowsUtcTime) {
  AcmeError e = AcmeError::with_text(K::NotDue, "example.org");
  e.renewal_time = 1769846709;  // 2026-01-31 08:05:09 UTC
  EXPECT_EQ(e.to_string(), "Certificate for domain example.org is still valid; renewal is not due until 2026-01-31T08:05:09Z");
}

TEST(AcmeError, DebugForms) {
  AcmeError e;
  e.kind = K::Registry;
  e.registry = WriteResult::simple(WriteResult::Kind::InvalidSingletonId);
  EXPECT_EQ(e.to_string(), "Registry error: InvalidSingletonId");
  EXPECT_EQ(debug_form(WriteResult::success(5)), "Success(Id(5))");
  const v1::registry::ObjectType kind = v1::registry::ObjectType(1);
  const std::string name(kind.as_str());
  EXPECT_EQ(debug_form(WriteResult::with_object(WriteResult::Kind::NotFound, ObjectId{kind, 7})),
            "NotFound { object_id: ObjectId { object: " + name + ", id: Id(7) } }");

  AcmeError unsupported;
  unsupported.kind = K::UnsupportedChallenge;
  unsupported.wanted = ChallengeType::Dns01;
  unsupported.offered = {Challenge{ChallengeType::Http01, "https://ca/c/1", "tok", std::nullopt, std::nullopt}};
  EXPECT_EQ(unsupported.to_string(),
            "Challenge type Dns01 not supported. Supported types: [Challenge { typ: Http01, url: \"https://ca/c/1\", "
            "token: Some(\"tok\"), error: None, issuer_domain_names: None }]");
}

}  // namespace
}  // namespace v1::common::acme
