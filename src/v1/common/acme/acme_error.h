// AcmeError: the failures of the ACME certificate client, with the texts the
// settings and the logs show ("Invalid certificate: " + text, for example).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "v1/store/registry/write_result.h"

namespace v1::common::acme {

enum class ChallengeType : std::uint8_t { Http01, Dns01, DnsPersist01, TlsAlpn01, Unknown };
std::string_view challenge_type_name(ChallengeType type);

// One challenge an ACME server offers.
struct Challenge {
  ChallengeType typ = ChallengeType::Unknown;
  std::string url;
  std::optional<std::string> token;
  std::optional<std::string> error;  // the server's problem report, as text
  std::optional<std::vector<std::string>> issuer_domain_names;
};

// An HTTP client failure with its chain of underlying causes.
struct HttpClientError {
  std::string text;
  std::vector<std::string> causes;
};

struct AcmeError {
  enum class Kind : std::uint8_t {
    HttpClient, Http, Json, Crypto, InvalidRequest, NotDue, Dns, AuthenticationFailed, InvalidOrder,
    UnsupportedChallenge, Internal, Registry, OrderTimeout, AuthTimeout, RateLimited,
  };
  Kind kind = Kind::Internal;
  std::string text;                          // the text payload of most kinds; NotDue: the domain
  HttpClientError http;                      // HttpClient
  std::int64_t renewal_time = 0;             // NotDue: Unix seconds
  ChallengeType wanted = ChallengeType::Unknown;  // UnsupportedChallenge
  std::vector<Challenge> offered;            // UnsupportedChallenge
  v1::store::registry::WriteResult registry;  // Registry
  std::optional<std::uint64_t> retry_after;  // RateLimited: whole seconds

  static AcmeError with_text(Kind kind, std::string text);

  std::string to_string() const;
};

// Debug forms: "Success(Id(5))", "NotFound { object_id: ObjectId { object:
// Account, id: Id(7) } }", "Challenge { typ: Http01, url: \"...\", ... }".
std::string debug_form(const v1::store::registry::WriteResult& result);
std::string debug_form(const Challenge& challenge);

}  // namespace v1::common::acme
