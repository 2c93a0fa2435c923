// The credentials of a setting's `httpAuth` as the HTTP request builders
// take them (headers.h).
#pragma once

#include "v1/registry/schema/http_auth.h"
#include "v1/registry/utils/http/headers.h"

namespace v1::registry::utils::http {

// Views into `auth`: Unauthenticated gives none; Basic its user name and
// secret; Bearer its token. A secret given as an environment variable or a
// file is resolved when the request is built.
// REQUIRES: `auth` outlives the result.
HttpCredentials credentials_of(const schema::HttpAuth& auth);

}  // namespace v1::registry::utils::http
