#include "v016/common/acme/acme_error.h"

#include <fmt/format.h>

namespace v016::common::acme {

namespace {

using generic::trc::DiagWriter;
using v016::store::registry::WriteResult;

template <class... F>
struct Overload : F... {
  using F::operator()...;
};

void optional_text(DiagWriter& w, const std::optional<std::string>& text) {
  if (text) {
    w.open_some().text(*text).close();
  } else {
    w.none();
  }
}

std::string debug_text(std::string_view text) {
  DiagWriter w;
  w.text(text);
  return w.take();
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

void diag(DiagWriter& w, const Challenge& c) {
  w.open_record("Challenge").field("typ").word(challenge_type_name(c.typ));
  w.field("url").text(c.url);
  w.field("token").text(c.token);
  w.field("error");
  if (c.error) {
    w.open_some().open_record("Problem").field("typ");
    optional_text(w, c.error->typ);
    w.field("detail");
    optional_text(w, c.error->detail);
    w.close().close();
  } else {
    w.none();
  }
  w.close();
}

void diag(DiagWriter& w, const WriteResult& result) {
  std::visit(Overload{
                 [&](const WriteResult::Success& r) {
                   w.open_tuple("Success").item().open_tuple("Id").item().uint(r.id).close().close();
                 },
                 [&](const WriteResult::CannotDeleteLinked& r) {
                   w.open_record("CannotDeleteLinked").field("object_id");
                   r.object.diag(w);
                   w.field("linked_objects").open_list();
                   for (const auto& o : r.linked) {
                     w.item();
                     o.diag(w);
                   }
                   w.close().close();
                 },
                 [&](const WriteResult::InvalidSingletonId&) { w.word("InvalidSingletonId"); },
                 [&](const WriteResult::CannotDeleteSingleton&) { w.word("CannotDeleteSingleton"); },
                 [&](const WriteResult::NotFound& r) {
                   w.open_record("NotFound").field("object_id");
                   r.object.diag(w);
                   w.close();
                 },
                 [&](const WriteResult::InvalidForeignKey& r) {
                   w.open_record("InvalidForeignKey").field("object_id");
                   r.object.diag(w);
                   w.close();
                 },
                 [&](const WriteResult::PrimaryKeyConflict& r) {
                   w.open_record("PrimaryKeyConflict").field("property").identifier(r.property.as_str());
                   w.field("existing_id");
                   r.existing.diag(w);
                   w.close();
                 },
                 [&](const WriteResult::ValidationError& r) {
                   w.open_record("ValidationError").field("errors").open_list();
                   for (const auto& e : r.errors) {
                     w.item();
                     e.diag(w);
                   }
                   w.close().close();
                 },
                 [&](const WriteResult::NotSupported&) { w.word("NotSupported"); },
             },
             result.v);
}

std::string AcmeError::to_string() const {
  return std::visit(
      Overload{
          [](const HttpClient& e) { return "HTTP error: " + e.text; },
          [](const Http& e) { return "HTTP error: " + e.text; },
          [](const Json& e) {
            if (e.error.line == 0) return "JSON error: " + e.error.message;
            return fmt::format("JSON error: {} at line {} column {}", e.error.message, e.error.line, e.error.column);
          },
          [](const Crypto& e) { return "Cryptographic error: " + e.text; },
          [](const InvalidRequest& e) { return "Invalid request: " + e.text; },
          [](const Other& e) { return e.text; },
          [](const Dns& e) { return "DNS error: " + e.text; },
          [](const AuthenticationFailed& e) { return "Authentication failed: " + debug_text(e.text); },
          [](const OrderInvalid& e) { return "Order is invalid: " + e.text; },
          [](const ChallengeNotSupported& e) {
            DiagWriter w;
            w.open_list();
            for (const Challenge& c : e.offered) {
              w.item();
              diag(w, c);
            }
            w.close();
            return fmt::format("Challenge type {} not supported. Supported types: {}", challenge_type_name(e.requested),
                               w.str());
          },
          [](const Internal& e) { return "Internal error: " + e.error.to_string(); },
          [](const Registry& e) {
            DiagWriter w;
            diag(w, e.result);
            return "Registry error: " + w.take();
          },
          [](const OrderTimeout&) { return std::string("Order processing timed out"); },
          [](const AuthenticationTimeout&) { return std::string("Authentication timed out"); },
          [](const RateLimited& e) {
            return e.retry_after_seconds ? fmt::format("Rate limited. Retry after {} seconds", *e.retry_after_seconds)
                                         : std::string("Rate limited. Retry after some time");
          },
      },
      v);
}

}  // namespace v016::common::acme
