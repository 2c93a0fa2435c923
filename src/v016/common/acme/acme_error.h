// AcmeError: the failures of the ACME certificate client and of reading
// certificate material, with the texts the settings and the logs show
// ("Invalid certificate: " + text, for example).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "generic/trc/diag.h"
#include "v016/store/registry/registry_write.h"
#include "v016/trc/error.h"

namespace v016::common::acme {

enum class ChallengeType : std::uint8_t { Http01, Dns01, DnsPersist01, TlsAlpn01, Unknown };
// The variant name; text and debug form alike.
std::string_view challenge_type_name(ChallengeType type);

// An ACME problem document.
struct Problem {
  std::optional<std::string> typ;
  std::optional<std::string> detail;
};

// One challenge an ACME server offers.
struct Challenge {
  ChallengeType typ = ChallengeType::Unknown;
  std::string url;
  std::string token;
  std::optional<Problem> error;
};

// A failure of the JSON reader; line and column are 0 when unknown.
struct JsonError {
  std::string message;
  std::uint64_t line = 0;
  std::uint64_t column = 0;
};

struct AcmeError {
  struct HttpClient {
    std::string text;  // the HTTP client error's own text
  };
  struct Http {
    std::string text;
  };
  struct Json {
    JsonError error;
  };
  struct Crypto {
    std::string text;
  };
  struct InvalidRequest {
    std::string text;
  };
  struct Other {
    std::string text;
  };
  struct Dns {
    std::string text;
  };
  struct AuthenticationFailed {
    std::string text;
  };
  struct OrderInvalid {
    std::string text;
  };
  struct ChallengeNotSupported {
    ChallengeType requested = ChallengeType::Unknown;
    std::vector<Challenge> offered;
  };
  struct Internal {
    v016::trc::Error error;
  };
  struct Registry {
    v016::store::registry::WriteResult result;
  };
  struct OrderTimeout {};
  struct AuthenticationTimeout {};
  struct RateLimited {
    std::optional<std::uint64_t> retry_after_seconds;
  };

  // In this order; the index is the variant number.
  std::variant<HttpClient, Http, Json, Crypto, InvalidRequest, Other, Dns, AuthenticationFailed, OrderInvalid,
               ChallengeNotSupported, Internal, Registry, OrderTimeout, AuthenticationTimeout, RateLimited>
      v;

  // One line, no trailing newline.
  std::string to_string() const;
};

// Debug forms: "Challenge { typ: Http01, url: \"...\", token: \"...\",
// error: None }", "NotFound { object_id: ObjectId { object: Account, id:
// Id(7) } }", "Success(Id(5))".
void diag(generic::trc::DiagWriter& w, const Challenge& challenge);
void diag(generic::trc::DiagWriter& w, const v016::store::registry::WriteResult& result);

}  // namespace v016::common::acme
