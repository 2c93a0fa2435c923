#include "mapping/object_transforms.h"

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "mapping/loaded_engine.h"
#include "mapping/shared_steps.h"
#include "mapping/value_walk.h"

namespace mapping {
namespace {

using platform::json::Json;

std::optional<Json> take(Json& object, std::string_view name) {
  const auto it = object.find(std::string(name));
  if (it == object.end()) return std::nullopt;
  Json value = std::move(*it);
  object.erase(it);
  return value;
}

void put(Json& output, std::string_view name, Json value) { output[std::string(name)] = std::move(value); }

void drop(ConversionState& state, std::string_view name, const Json& value) {
  report_drop(state, name, DropReason::Kind::no_equivalent, value, nullptr);
}

// A secret is set when it is an object whose "@type" is a string other than "None".
bool is_set(const std::optional<Json>& secret) {
  if (!secret || !secret->is_object()) return false;
  const auto* type = platform::json::find(*secret, "@type");
  return type && type->is_string() && *type != Json("None");
}

std::string string_member(const Json& object, std::string_view name) {
  const auto* member = platform::json::find(object, name);
  return member && member->is_string() ? member->get<std::string>() : std::string();
}

std::optional<uint64_t> as_unsigned(const Json& value) {
  if (value.is_number_unsigned()) return value.get<uint64_t>();
  if (value.is_number_integer() && value.get<int64_t>() >= 0) return static_cast<uint64_t>(value.get<int64_t>());
  return std::nullopt;
}

const Json* answer(const FieldAnswers& answers, std::string_view field) {
  const auto it = answers.find(field);
  return it == answers.end() ? nullptr : &it->second;
}

bool answer_bool(const FieldAnswers& answers, std::string_view field) {
  const auto* value = answer(answers, field);
  return value && value->is_boolean() && value->get<bool>();
}

Json string_set(const std::vector<std::string>& members) {
  Json set = Json::object();
  for (const auto& m : members) set[m] = true;
  return set;
}

// --- blob store credentials ---

void azure_auth(ConversionState& state, Json& source, Json& output) {
  if (state.context->reverse) {
    auto auth = take(source, "auth");
    if (!auth || !auth->is_object()) return;
    const std::string type = string_member(*auth, "@type");
    if (type == "SasToken") {
      put(output, "sasToken", take(*auth, "sasToken").value_or(Json(nullptr)));
    } else if (type == "SharedKey") {
      put(output, "accessKey", take(*auth, "accountKey").value_or(Json(nullptr)));
    } else {
      drop(state, "auth", *auth);
    }
    return;
  }
  const auto access = take(source, "accessKey");
  const auto sas = take(source, "sasToken");
  Json auth;
  if (is_set(access)) {
    if (is_set(sas)) drop(state, "sasToken", *sas);
    note_transform(state, Transform::azure_auth, "auth", "access key mapped to SharedKey");
    auth = Json{{"@type", "SharedKey"}, {"accountKey", *access}};
  } else if (is_set(sas)) {
    note_transform(state, Transform::azure_auth, "auth", "SAS token mapped to SasToken");
    auth = Json{{"@type", "SasToken"}, {"sasToken", *sas}};
  } else {
    static constexpr std::array<std::string_view, 2> kContext = {"storageAccount", "container"};
    const auto answers = ask(state, PromptId::azure_auth, true, {}, present_properties(kContext, source));
    const std::string mode = answer_text(answers, "mode", "ManagedIdentity");
    const auto text_or_null = [&](std::string_view field) {
      const std::string text = answer_text(answers, field, "");
      return text.empty() ? Json(nullptr) : Json(text);
    };
    const Json client = text_or_null("client_id");
    const Json tenant = text_or_null("tenant_id");
    if (mode == "ClientSecret") {
      auth = Json{{"@type", "ClientSecret"},
                  {"tenantId", tenant},
                  {"clientId", client},
                  {"clientSecret", Json{{"@type", "Value"}, {"secret", answer_text(answers, "client_secret", "")}}}};
    } else if (mode == "WorkloadIdentity") {
      auth = Json{{"@type", "WorkloadIdentity"}, {"tenantId", tenant}, {"clientId", client},
                  {"tokenFile", text_or_null("token_file")}};
    } else {
      auth = Json{{"@type", "ManagedIdentity"}, {"clientId", client}};
    }
    note_transform(state, Transform::azure_auth, "auth", fmt::format("authentication set to {} as answered", mode));
  }
  put(output, "auth", std::move(auth));
}

void s3_session_token(ConversionState& state, Json& source, Json& output) {
  if (state.context->reverse) return;
  const auto session = take(source, "sessionToken");
  const auto security = take(source, "securityToken");
  if (!session && !security) return;
  if (is_set(session)) {
    if (is_set(security) && *security != *session) drop(state, "securityToken", *security);
    put(output, "sessionToken", *session);
  } else if (is_set(security)) {
    note_transform(state, Transform::s3_session_token, "sessionToken", "security token moved to the session token");
    put(output, "sessionToken", *security);
  } else {
    put(output, "sessionToken", session ? *session : *security);
  }
}

// --- OpenID Connect directory ---

void oidc_directory(ConversionState& state, Json& source, Json& output) {
  if (state.context->reverse) {
    const auto audiences = take(source, "acceptedAudiences");
    if (!audiences) return;
    Json audience = nullptr;
    if (audiences->is_object() && !audiences->empty()) {
      audience = audiences->begin().key();
      if (audiences->size() > 1) drop(state, "acceptedAudiences", *audiences);
    }
    put(output, "requireAudience", std::move(audience));
    return;
  }
  PromptContext context;
  if (const auto* issuer = platform::json::find(source, "issuerUrl")) context.emplace_back("issuerUrl", compact_json(*issuer));
  const auto audience = take(source, "requireAudience");
  const auto scopes = take(source, "requireScopes");
  const auto claim = take(source, "claimName");
  if (audience) context.emplace_back("requireAudience", compact_json(*audience));
  if (scopes) context.emplace_back("requireScopes", compact_json(*scopes));
  if (claim) context.emplace_back("claimName", compact_json(*claim));
  const bool has_audience = audience && audience->is_string() && !audience->get_ref<const std::string&>().empty();
  FieldAnswers replace;
  replace["accepted_audiences"] = has_audience ? Json::array({*audience}) : Json::array();
  replace["skip_audience_validation"] = !has_audience;
  replace["claim_name"] = claim && claim->is_string() ? *claim : Json("");
  const auto answers = ask(state, PromptId::oidc_directory, true, replace, std::move(context));
  if (scopes && scopes->is_object() && !scopes->empty()) drop(state, "requireScopes", *scopes);
  Json accepted = Json::object();
  if (const auto* list = answer(answers, "accepted_audiences"); list && list->is_array()) {
    for (const auto& element : *list) {
      if (element.is_string()) accepted[element.get<std::string>()] = true;
    }
  }
  put(output, "acceptedAudiences", std::move(accepted));
  put(output, "skipAudienceValidation", answer_bool(answers, "skip_audience_validation"));
  put(output, "allowIdTokenClaims", answer_bool(answers, "allow_id_token_claims"));
  put(output, "lenientIssuerMatch", answer_bool(answers, "lenient_issuer_match"));
  put(output, "allowInvalidCerts", answer_bool(answers, "allow_invalid_certs"));
  const std::string opaque = answer_text(answers, "opaque_token_validation", "none");
  put(output, "opaqueTokenValidation", opaque);
  if (opaque == "introspection") {
    const auto* id = answer(answers, "introspection_client_id");
    put(output, "introspectionClientId", id && id->is_string() ? *id : Json(nullptr));
    const auto* secret = answer(answers, "introspection_client_secret");
    put(output, "introspectionClientSecret",
        secret && secret->is_string() ? Json{{"@type", "Value"}, {"secret", *secret}} : Json{{"@type", "None"}});
    put(output, "introspectionAuthMethod", answer_text(answers, "introspection_auth_method", "clientSecretBasic"));
  }
  put(output, "unscopedTokens", answer_text(answers, "unscoped_tokens", "reject"));
  const std::string claim_name = answer_text(answers, "claim_name", "");
  put(output, "claimName", claim_name.empty() ? Json(nullptr) : Json(claim_name));
  note_transform(state, Transform::oidc_directory, std::nullopt,
                 fmt::format("OIDC validation settings applied (opaque tokens {})", opaque));
}

// --- OAuth provider and clients ---

struct Lifetime {
  std::string_view property;
  std::string_view field;
  uint64_t minimum;
};
constexpr Lifetime kLifetimes[] = {
    {"authCodeExpiry", "auth_code_expiry", 600000},
    {"accessTokenExpiry", "access_token_expiry", 600000},
    {"refreshTokenExpiry", "refresh_token_expiry", 86400000},
};

bool below(const std::optional<Json>& value, uint64_t minimum) {
  if (!value) return false;
  const auto n = as_unsigned(*value);
  return n && *n < minimum;
}

void oidc_token_lifetimes(ConversionState& state, Json& source, Json& output) {
  if (state.context->reverse) return;
  std::array<std::optional<Json>, 3> taken;
  PromptContext context;
  for (std::size_t i = 0; i < 3; ++i) {
    taken[i] = take(source, kLifetimes[i].property);
    if (below(taken[i], kLifetimes[i].minimum)) context.emplace_back(kLifetimes[i].property, compact_json(*taken[i]));
  }
  if (context.empty()) {
    for (std::size_t i = 0; i < 3; ++i) {
      if (taken[i]) put(output, kLifetimes[i].property, std::move(*taken[i]));
    }
    return;
  }
  const auto answers = ask(state, PromptId::oidc_token_lifetimes, true, {}, std::move(context));
  const bool set = answer_text(answers, "action", "") == "set";
  for (std::size_t i = 0; i < 3; ++i) {
    const auto& l = kLifetimes[i];
    if (!taken[i]) continue;
    if (!below(taken[i], l.minimum)) {
      put(output, l.property, std::move(*taken[i]));
      continue;
    }
    uint64_t value = l.minimum;
    if (const auto* a = answer(answers, l.field); set && a) {
      if (const auto n = as_unsigned(*a)) value = std::max(*n, l.minimum);
    }
    std::string path = state.path.text();
    path += path.empty() ? "" : "/";
    path += l.property;
    push_issue(*state.issues, state.object, path, issue::Clamped{*taken[i], Json(value)});
    put(output, l.property, Json(value));
  }
}

void oauth_registration(ConversionState& state, Json& source, Json&) {
  if (state.context->reverse) return;
  PromptContext context;
  for (const auto* name : {"anonymousClientRegistration", "requireClientRegistration"}) {
    if (const auto value = take(source, name)) {
      drop(state, name, *value);
      context.emplace_back(name, compact_json(*value));
    }
  }
  const auto answers = ask(state, PromptId::oauth_registration, true, {}, std::move(context));
  if (answer_text(answers, "action", "") == "abort") state.stop = true;
}

void oauth_client_scopes(ConversionState& state, Json& source, Json& output) {
  if (state.context->reverse || source.contains("scopes")) return;
  const auto answers = ask(state, PromptId::oauth_client_scopes, false);
  const std::string choice = answer_text(answers, "scopes", "");
  if (choice == "none") return;
  const std::vector<std::string> list =
      choice == "full" ? std::vector<std::string>{"full"}
                       : std::vector<std::string>{"mail", "contacts", "calendars", "files"};
  put(output, "scopes", string_set(list));
  note_transform(state, Transform::oauth_client_scopes, "scopes", fmt::format("allowed {}", fmt::join(list, ", ")));
}

// --- permissions ---

bool grant_permission(const ConvertContext& context, Json& enabled, const Json* disabled, const std::string& name,
                      std::vector<std::string>& added) {
  if (enabled.contains(name) || (disabled && disabled->contains(name))) return false;
  if (!context.target_schema->enum_has_value("Permission", name)) return false;
  enabled[name] = true;
  added.push_back(name);
  return true;
}

constexpr std::array<std::string_view, 4> kRoleKindNames = {"User", "Group", "Tenant Administrator",
                                                            "System Administrator"};

void complete_default_roles(ConversionState& state, Json& set, const Json* disabled) {
  const auto& context = *state.context;
  if (state.object.kind != "x:Role" || !state.facts || !context.target_schema->has_enum("Permission")) return;
  uint8_t kinds = 0;
  for (const auto& [id, bits] : state.facts->default_roles) {
    if (id == state.object.id) kinds |= bits;
  }
  if (kinds == 0) return;
  std::set<std::string> rename_targets;
  if (const auto rules = context.rules->enums.find("Permission"); rules != context.rules->enums.end()) {
    for (const auto& [_, rule] : rules->second) {
      if (rule.to) rename_targets.insert(rule.to->begin(), rule.to->end());
    }
  }
  const auto& added_in_v016 = context.rules->default_roles.added_in_v016;
  const auto is_added = [&](const std::string& p) {
    return std::find(added_in_v016.begin(), added_in_v016.end(), p) != added_in_v016.end();
  };
  const auto& values = context.target_schema->enum_values("Permission");
  for (uint8_t bit = 0; bit < 4; ++bit) {
    if (!(kinds & (1u << bit))) continue;
    std::size_t counted = 0;
    std::size_t held = 0;
    for (const auto& p : values) {
      if (!(default_kinds(p) & (1u << bit)) || is_added(p)) continue;
      if (!context.source_schema->enum_has_value("Permission", p) && !rename_targets.contains(p)) continue;
      ++counted;
      if (set.contains(p)) ++held;
    }
    if (counted == 0 || held * 100 < std::size_t{context.rules->default_roles.min_coverage} * counted) continue;
    std::vector<std::string> added;
    for (const auto& p : values) {
      if (!(default_kinds(p) & (1u << bit))) continue;
      const bool known = context.source_schema->enum_has_value("Permission", p) || rename_targets.contains(p);
      if (is_added(p) || !known) grant_permission(context, set, disabled, p, added);
    }
    if (!added.empty()) {
      note_transform(state, Transform::permissions, std::nullopt,
                     fmt::format("completed with the v1 {} role defaults: {}", kRoleKindNames[bit],
                                 fmt::join(added, ", ")));
    }
  }
}

void permissions(ConversionState& state, Json& source, Json& output) {
  const auto& context = *state.context;
  if (context.reverse) return;
  for (const auto* name : {"disabledPermissions", "enabledPermissions", "permissions"}) {
    auto taken = take(source, name);
    if (!taken) continue;
    Json set = std::move(*taken);
    if (!set.is_object()) {
      put(output, name, std::move(set));
      continue;
    }
    std::vector<std::string> candidates;
    for (const auto& [granted, olds] : context.rules->permission_grants) {
      if (set.contains(granted)) continue;
      if (std::any_of(olds.begin(), olds.end(), [&](const std::string& o) { return set.contains(o); })) {
        candidates.push_back(granted);
      }
    }
    state.path.push(name);
    map_enum_keys(state, "Permission", set);
    if (!candidates.empty()) {
      const auto answers = ask(state, PromptId::new_permissions, false);
      if (answer_text(answers, "action", "") == "grant") {
        for (const auto& c : candidates) set[c] = true;
        note_transform(state, Transform::permissions, std::nullopt,
                       fmt::format("granted {}", fmt::join(candidates, ", ")));
      }
    }
    if (std::string_view(name) == "enabledPermissions") {
      const Json* disabled = nullptr;
      if (const auto it = output.find("disabledPermissions"); it != output.end() && it->is_object()) disabled = &*it;
      complete_default_roles(state, set, disabled);
      if (set.contains("authenticate")) {
        std::vector<std::string> added;
        for (const auto& p : context.rules->sign_in_grants) grant_permission(context, set, disabled, p, added);
        if (!added.empty()) {
          note_transform(state, Transform::permissions, std::nullopt,
                         fmt::format("granted to a role or list that allows sign-in: {}", fmt::join(added, ", ")));
        }
      }
    }
    state.path.pop();
    put(output, name, std::move(set));
  }
}

// --- encryption at rest and public keys ---

constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kCiphers = {{
    {"Aes128", "AES-128"},
    {"Aes256", "AES-256"},
    {"Aes256Gcm", "AES-256-GCM"},
    {"ChaCha20Poly1305", "ChaCha20-Poly1305"},
}};

bool is_authenticated_key(const ConversionState& state, const Json& reference) {
  if (!reference.is_string() || !state.facts) return false;
  const auto id = parse_reference(reference.get_ref<const std::string&>());
  return id && state.facts->certificate_keys_for_encryption.contains(*id);
}

void encryption_at_rest(ConversionState& state, Json& source, Json& output) {
  auto value = take(source, "encryptionAtRest");
  if (!value) return;
  const std::string type = value->is_object() ? string_member(*value, "@type") : "";
  const Json* key = value->is_object() ? platform::json::find(*value, "publicKey") : nullptr;
  const bool authenticated_key = key && is_authenticated_key(state, *key);
  if (state.context->reverse) {
    if (type != "Enabled") {
      put(output, "encryptionAtRest", std::move(*value));
      return;
    }
    const std::string cipher = authenticated_key ? "Aes256Gcm" : "Aes256";
    (*value)["@type"] = cipher;
    if (const auto protection = take(*value, "headerProtection"); protection && *protection != Json("none")) {
      drop(state, "encryptionAtRest/headerProtection", *protection);
    }
    if (state.facts && state.facts->first_encrypt_on_append == state.object) {
      state.moves.push_back(PendingMove{state.object, "x:Email", "encryptOnAppend", Json(true)});
    }
    note_transform(state, Transform::encryption_at_rest, "encryptionAtRest", fmt::format("Enabled became {}", cipher));
    put(output, "encryptionAtRest", std::move(*value));
    return;
  }
  const auto cipher = std::find_if(kCiphers.begin(), kCiphers.end(), [&](const auto& c) { return c.first == type; });
  if (cipher == kCiphers.end()) {
    put(output, "encryptionAtRest", std::move(*value));
    return;
  }
  const uint64_t count = state.facts ? state.facts->encryption_at_rest_count : 0;
  const auto answers =
      ask(state, PromptId::encryption_at_rest, false, {}, {{"accountsWithEncryption", std::to_string(count)}});
  const std::string protection = answer_text(answers, "header_protection", "noConfidentiality");
  (*value)["@type"] = "Enabled";
  (*value)["headerProtection"] = protection;
  std::string message = fmt::format("{} became Enabled (header protection {}); v1 selects the cipher from the public key",
                                    cipher->second, protection);
  if (type == "Aes256Gcm" || type == "ChaCha20Poly1305") {
    message += authenticated_key
                   ? ", with authenticated encryption on its S/MIME certificate"
                   : "; the key is not an S/MIME certificate, so v1 has no authenticated encryption setting for it";
  }
  const bool switch_on = state.facts && state.facts->email_encrypt_on_append == true;
  if (const auto* append = platform::json::find(*value, "encryptOnAppend"); !switch_on && append && *append == Json(true)) {
    (*value)["encryptOnAppend"] = false;
    message += "; encryptOnAppend turned off because Email.encryptOnAppend was off in v0.16";
  }
  note_transform(state, Transform::encryption_at_rest, "encryptionAtRest", std::move(message));
  put(output, "encryptionAtRest", std::move(*value));
}

void public_key_encryption(ConversionState& state, Json& source, Json& output) {
  const bool authenticated = state.facts && state.facts->certificate_keys_for_encryption.contains(state.object.id);
  if (!state.context->reverse) {
    if (!authenticated) return;
    put(output, "authenticatedEncryption", true);
    note_transform(state, Transform::public_key_encryption, "authenticatedEncryption",
                   "set for an account that used AES-256-GCM or ChaCha20-Poly1305");
    return;
  }
  if (const auto strict = take(source, "strictKeyWrapEncoding"); strict && *strict == Json(true)) {
    drop(state, "strictKeyWrapEncoding", *strict);
  }
  const auto flag = take(source, "authenticatedEncryption");
  if (!flag || *flag != Json(true)) return;
  if (authenticated) {
    note_transform(state, Transform::public_key_encryption, "authenticatedEncryption",
                   "accounts using this key select AES-256-GCM");
  } else {
    drop(state, "authenticatedEncryption", *flag);
  }
}

// --- client address source, DMARC report records, ACME descriptions ---

void client_ip_source(ConversionState& state, Json& source, Json& output) {
  if (state.context->reverse) {
    const auto ip_source = take(source, "clientIpSource");
    const auto hops = take(source, "forwardedHops");
    if (hops) {
      if (const auto n = as_unsigned(*hops); n && *n != 1) drop(state, "forwardedHops", *hops);
    }
    put(output, "useXForwarded", ip_source && ip_source->is_string() && *ip_source != Json("peer"));
    return;
  }
  const auto forwarded = take(source, "useXForwarded");
  if (!forwarded || *forwarded != Json(true)) {
    put(output, "clientIpSource", "peer");
    return;
  }
  const auto answers = ask(state, PromptId::http_forwarded, true, {}, {{"useXForwarded", "true"}});
  const std::string chosen = answer_text(answers, "source", "peer");
  put(output, "clientIpSource", chosen);
  if (chosen != "peer") {
    const auto* hops = answer(answers, "hops");
    const auto n = hops ? as_unsigned(*hops) : std::nullopt;
    put(output, "forwardedHops", Json(n.value_or(1)));
  }
  note_transform(state, Transform::client_ip_source, "clientIpSource",
                 fmt::format("useXForwarded replaced by {} as answered", chosen));
}

void dmarc_envelope_from(ConversionState& state, Json& source, Json& output) {
  if (state.context->reverse) return;
  if (!string_member(source, "envelopeFrom").empty()) return;
  if (const auto* results = platform::json::find(source, "spfResults"); results && results->is_object()) {
    for (const auto& [_, entry] : results->items()) {
      if (!entry.is_object()) continue;
      if (const auto* scope = platform::json::find(entry, "scope");
          scope && scope->is_string() && *scope != Json("mailFrom") && *scope != Json("unspecified")) {
        continue;
      }
      const std::string domain = string_member(entry, "domain");
      if (domain.empty()) continue;
      take(source, "envelopeFrom");
      put(output, "envelopeFrom", domain);
      note_transform(state, Transform::dmarc_envelope_from, "envelopeFrom",
                     "the report omitted envelope_from; derived from the SPF mfrom result domain");
      return;
    }
  }
  take(source, "envelopeFrom");
  put(output, "envelopeFrom", "");
}

void acme_description(ConversionState& state, Json& source, Json& output) {
  if (state.context->reverse) {
    take(source, "description");
    return;
  }
  if (!string_member(source, "description").empty()) return;
  const auto* directory = platform::json::find(source, "directory");
  if (!directory || !directory->is_string()) return;
  std::string description = directory->get<std::string>();
  if (const auto* account = platform::json::find(source, "accountUri"); account && account->is_string()) {
    std::string_view uri = account->get_ref<const std::string&>();
    std::string_view last;
    std::size_t start = 0;
    while (start <= uri.size()) {
      const auto slash = std::min(uri.find('/', start), uri.size());
      if (slash > start) last = uri.substr(start, slash - start);
      start = slash + 1;
    }
    if (!last.empty()) description += fmt::format(" ({})", last);
  }
  take(source, "description");
  put(output, "description", std::move(description));
  note_transform(state, Transform::acme_description, "description",
                 "v0.16 computed the description from the directory URL and the account; v1 stores it");
}

}  // namespace

uint8_t default_kinds(std::string_view p) {
  constexpr uint8_t kAll3 = kRoleUser | kRoleTenantAdmin | kRoleAdmin;
  for (const auto name : {"impersonate", "unlimitedUploads", "liveMetrics", "liveTracing", "unlimitedRequests"}) {
    if (p == name) return kRoleAdmin;
  }
  if (p == "liveDeliveryTest" || p == "fetchAnyBlob") return kRoleTenantAdmin | kRoleAdmin;
  if (p == "authenticate" || p == "interactAi" || p == "authenticateWithAlias") return kAll3;
  if (p == "sysSymmetricKeyDestroy") return 0;
  const auto starts = [&](std::initializer_list<std::string_view> prefixes) {
    return std::any_of(prefixes.begin(), prefixes.end(), [&](std::string_view x) { return p.starts_with(x); });
  };
  if (starts({"jmap", "imap", "pop3", "calendar", "email", "dav", "sieve"})) return kRoleUser | kRoleGroup;
  if (starts({"sysMaskedEmail", "sysArchivedItem", "sysAccountSettings", "sysPublicKey"}) ||
      (p.starts_with("sysSpamTrainingSample") && p.find("Create") == std::string_view::npos)) {
    return kRoleUser | kRoleGroup | kRoleAdmin;
  }
  if (starts({"sysAccountPassword", "sysApiKey", "sysAppPassword", "sysOAuthGrant"})) return kRoleUser | kRoleAdmin;
  if (starts({"sysDomain", "sysDkimSignature", "sysAcmeProvider", "sysAccount", "sysRole", "sysOAuthClient",
              "sysMailingList", "sysExternalReport", "sysDnsServer", "sysQueuedMessage"})) {
    return kRoleTenantAdmin | kRoleAdmin;
  }
  return kRoleAdmin;
}

void apply_named_transform(Transform t, ConversionState& state, Json& source, Json& output) {
  if (!source.is_object()) return;
  switch (t) {
    case Transform::azure_auth: azure_auth(state, source, output); break;
    case Transform::s3_session_token: s3_session_token(state, source, output); break;
    case Transform::oidc_directory: oidc_directory(state, source, output); break;
    case Transform::oidc_token_lifetimes: oidc_token_lifetimes(state, source, output); break;
    case Transform::oauth_registration: oauth_registration(state, source, output); break;
    case Transform::client_ip_source: client_ip_source(state, source, output); break;
    case Transform::permissions: permissions(state, source, output); break;
    case Transform::dmarc_envelope_from: dmarc_envelope_from(state, source, output); break;
    case Transform::acme_description: acme_description(state, source, output); break;
    case Transform::encryption_at_rest: encryption_at_rest(state, source, output); break;
    case Transform::public_key_encryption: public_key_encryption(state, source, output); break;
    case Transform::oauth_client_scopes: oauth_client_scopes(state, source, output); break;
    default: break;
  }
}

}  // namespace mapping
