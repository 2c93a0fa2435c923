#include "v1/common/acme/acme_error.h"

#include <fmt/format.h>

#include <ctime>

namespace v1::common::acme {
namespace {

using v1::store::registry::ObjectId;
using v1::store::registry::WriteResult;

// A text in debug form: quoted, with quotes and backslashes escaped.
std::string debug_quoted(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out.push_back('\\');
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out.push_back(c);
  }
  return out + "\"";
}

std::string optional_text(const std::optional<std::string>& s) { return s ? "Some(" + debug_quoted(*s) + ")" : "None"; }

std::string debug_id(const ObjectId& o) {
  return fmt::format("ObjectId {{ object: {}, id: Id({}) }}", o.kind.as_str(), o.id);
}

std::string utc_time(std::int64_t seconds) {
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                     tm.tm_min, tm.tm_sec);
}

}  // namespace

std::string_view challenge_type_name(ChallengeType type) {
  switch (type) {
    case ChallengeType::Http01: return "Http01";
    case ChallengeType::Dns01: return "Dns01";
    case ChallengeType::DnsPersist01: return "DnsPersist01";
    case ChallengeType::TlsAlpn01: return "TlsAlpn01";
    case ChallengeType::Unknown: return "Unknown";
  }
  return "Unknown";
}

std::string debug_form(const Challenge& c) {
  std::string names = "None";
  if (c.issuer_domain_names) {
    names = "Some([";
    for (std::size_t i = 0; i < c.issuer_domain_names->size(); ++i)
      names += (i ? ", " : "") + debug_quoted((*c.issuer_domain_names)[i]);
    names += "])";
  }
  return fmt::format("Challenge {{ typ: {}, url: {}, token: {}, error: {}, issuer_domain_names: {} }}",
                     challenge_type_name(c.typ), debug_quoted(c.url), optional_text(c.token), optional_text(c.error), names);
}

std::string debug_form(const WriteResult& r) {
  switch (r.kind) {
    case WriteResult::Kind::Success: return fmt::format("Success(Id({}))", r.id);
    case WriteResult::Kind::CannotDelete: {
      std::string linked;
      for (std::size_t i = 0; i < r.linked.size(); ++i) linked += (i ? ", " : "") + debug_id(r.linked[i]);
      return fmt::format("CannotDeleteLinked {{ object_id: {}, linked_objects: [{}] }}", debug_id(r.object), linked);
    }
    case WriteResult::Kind::InvalidSingletonId: return "InvalidSingletonId";
    case WriteResult::Kind::CannotDeleteSingleton: return "CannotDeleteSingleton";
    case WriteResult::Kind::NotFound: return fmt::format("NotFound {{ object_id: {} }}", debug_id(r.object));
    case WriteResult::Kind::InvalidForeignKey:
      return fmt::format("InvalidForeignKey {{ object_id: {} }}", debug_id(r.object));
    case WriteResult::Kind::NotSameScope:
      return fmt::format("ForeignKeyOutOfScope {{ object_id: {}, scope: {} }}", debug_id(r.object),
                         r.scope == WriteResult::Scope::Account ? "Account" : "Tenant");
    case WriteResult::Kind::PrimaryKeyConflict:
      return fmt::format("PrimaryKeyConflict {{ property: {}, existing_id: {} }}", r.property.as_str(),
                         debug_id(r.object));
    case WriteResult::Kind::ValidationError: {
      std::string errors;
      for (std::size_t i = 0; i < r.errors.size(); ++i) errors += (i ? ", " : "") + debug_quoted(r.errors[i].to_string());
      return fmt::format("ValidationError {{ errors: [{}] }}", errors);
    }
    case WriteResult::Kind::NotSupported: return "NotSupported";
  }
  return "NotSupported";
}

AcmeError AcmeError::with_text(Kind kind, std::string text) {
  AcmeError e;
  e.kind = kind;
  e.text = std::move(text);
  return e;
}

std::string AcmeError::to_string() const {
  switch (kind) {
    case Kind::HttpClient: {
      std::string out = http.text;
      for (const std::string& cause : http.causes) {
        if (cause.empty() || out.ends_with(cause)) continue;
        out += ": " + cause;
      }
      return "HTTP error: " + out;
    }
    case Kind::Http: return "HTTP error: " + text;
    case Kind::Json: return "JSON error: " + text;
    case Kind::Crypto: return "Cryptographic error: " + text;
    case Kind::InvalidRequest: return "Invalid request: " + text;
    case Kind::NotDue:
      return fmt::format("Certificate for domain {} is still valid; renewal is not due until {}", text,
                         utc_time(renewal_time));
    case Kind::Dns: return "DNS error: " + text;
    case Kind::AuthenticationFailed: return "Authentication failed: " + text;
    case Kind::InvalidOrder: return "Order is invalid: " + text;
    case Kind::UnsupportedChallenge: {
      std::string list = "[";
      for (std::size_t i = 0; i < offered.size(); ++i) list += (i ? ", " : "") + debug_form(offered[i]);
      return fmt::format("Challenge type {} not supported. Supported types: {}]", challenge_type_name(wanted), list);
    }
    case Kind::Internal: return "Internal error: " + text;
    case Kind::Registry: return "Registry error: " + debug_form(registry);
    case Kind::OrderTimeout: return "Order processing timed out";
    case Kind::AuthTimeout: return "Authentication timed out";
    case Kind::RateLimited:
      return retry_after ? fmt::format("Rate limited. Retry after {} seconds", *retry_after)
                         : std::string("Rate limited. Retry after some time");
  }
  return "Internal error: " + text;
}

}  // namespace v1::common::acme
