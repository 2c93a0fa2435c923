// The object-level named transforms: each sees the whole source object of
// one schema before its properties are converted, takes the properties it
// handles out of `source` and puts its results into `output`.
//
//   azure_auth, s3_session_token          blob store credentials
//   oidc_directory                        token validation of an OIDC directory
//   oidc_token_lifetimes, oauth_registration, oauth_client_scopes
//   permissions                           permission sets of roles and lists
//   encryption_at_rest, public_key_encryption
//   client_ip_source, dmarc_envelope_from, acme_description
//
// In the reverse direction only azure_auth, oidc_directory, client_ip_source,
// acme_description, encryption_at_rest and public_key_encryption act. Any
// other transform number does nothing.
#pragma once

#include <cstdint>
#include <string_view>

#include "mapping/records.h"
#include "mapping/rule_set.h"
#include "platform/json/json.h"

namespace mapping {

void apply_named_transform(Transform t, ConversionState& state, platform::json::Json& source,
                           platform::json::Json& output);

// The role kinds of the version 1 default roles, as bits.
enum RoleKind : uint8_t { kRoleUser = 1, kRoleGroup = 2, kRoleTenantAdmin = 4, kRoleAdmin = 8 };

// The kinds whose version 1 default role holds `permission`.
uint8_t default_kinds(std::string_view permission);

}  // namespace mapping
