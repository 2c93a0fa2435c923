#include "v016/common/acme/acme_error.h"

#include <gtest/gtest.h>

namespace v016::common::acme {
namespace {

using v016::registry::ObjectId;
using v016::registry::ObjectType;
using v016::registry::Property;
using v016::store::registry::WriteResult;

TEST(AcmeError, Texts) {
  const ObjectId account{*ObjectType::parse("Account"), 7};
  const Challenge http{ChallengeType::Http01, "https://ca.example/c/1", "tok", std::nullopt};
  const Challenge failed{ChallengeType::Dns01, "u", "t", Problem{"urn:x", std::nullopt}};
  const struct {
    AcmeError error;
    std::string text;
  } cases[] = {
      {{AcmeError::HttpClient{"connection refused"}}, "HTTP error: connection refused"},
      {{AcmeError::Http{"status 500"}}, "HTTP error: status 500"},
      {{AcmeError::Json{{"expected value", 1, 5}}}, "JSON error: expected value at line 1 column 5"},
      {{AcmeError::Json{{"EOF while parsing"}}}, "JSON error: EOF while parsing"},
      {{AcmeError::Crypto{"Failed to parse PEM: x"}}, "Cryptographic error: Failed to parse PEM: x"},
      {{AcmeError::InvalidRequest{"r"}}, "Invalid request: r"},
      {{AcmeError::Other{""}}, ""},
      {{AcmeError::Dns{""}}, "DNS error: "},
      {{AcmeError::AuthenticationFailed{""}}, "Authentication failed: \"\""},
      {{AcmeError::AuthenticationFailed{"a \"b\"\\\n"}}, "Authentication failed: \"a \\\"b\\\"\\\\\\n\""},
      {{AcmeError::OrderInvalid{"o"}}, "Order is invalid: o"},
      {{AcmeError::ChallengeNotSupported{ChallengeType::DnsPersist01, {http}}},
       "Challenge type DnsPersist01 not supported. Supported types: [Challenge { typ: Http01, url: "
       "\"https://ca.example/c/1\", token: \"tok\", error: None }]"},
      {{AcmeError::ChallengeNotSupported{ChallengeType::TlsAlpn01, {failed}}},
       "Challenge type TlsAlpn01 not supported. Supported types: [Challenge { typ: Dns01, url: \"u\", token: \"t\", "
       "error: Some(Problem { typ: Some(\"urn:x\"), detail: None }) }]"},
      {{AcmeError::Internal{v016::trc::Error(v016::trc::RegistryEvent::DeserializationError)}},
       "Internal error: Registry deserialization error (registry.deserialization-error)"},
      {{AcmeError::Registry{WriteResult::NotFound{account}}},
       "Registry error: NotFound { object_id: ObjectId { object: Account, id: Id(7) } }"},
      {{AcmeError::Registry{WriteResult::Success{5}}}, "Registry error: Success(Id(5))"},
      {{AcmeError::Registry{WriteResult::InvalidSingletonId{}}}, "Registry error: InvalidSingletonId"},
      {{AcmeError::Registry{WriteResult::CannotDeleteLinked{account, {account, account}}}},
       "Registry error: CannotDeleteLinked { object_id: ObjectId { object: Account, id: Id(7) }, linked_objects: "
       "[ObjectId { object: Account, id: Id(7) }, ObjectId { object: Account, id: Id(7) }] }"},
      {{AcmeError::Registry{WriteResult::PrimaryKeyConflict{Property(0), account}}},
       "Registry error: PrimaryKeyConflict { property: Type, existing_id: ObjectId { object: Account, id: Id(7) } }"},
      {{AcmeError::OrderTimeout{}}, "Order processing timed out"},
      {{AcmeError::AuthenticationTimeout{}}, "Authentication timed out"},
      {{AcmeError::RateLimited{30}}, "Rate limited. Retry after 30 seconds"},
      {{AcmeError::RateLimited{}}, "Rate limited. Retry after some time"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.error.to_string(), c.text) << c.error.v.index();
}

TEST(AcmeError, ValidationErrorsInDebugForm) {
  // Property 0 is the object kind, named Type in the property name list.
  const AcmeError e{
      AcmeError::Registry{WriteResult::ValidationError{{v016::registry::ValidationError::required(Property(0))}}}};
  EXPECT_EQ(e.to_string(), "Registry error: ValidationError { errors: [Required { property: Type }] }");
}

}  // namespace
}  // namespace v016::common::acme
