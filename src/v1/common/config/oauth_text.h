// Texts of the OAuth settings: random secret texts that stand in for missing
// keys, and the HTML meta fragments that carry an application's OAuth client
// id and scopes into the served web application.
#pragma once

#include <string>
#include <string_view>

namespace v1::common::config {

// 64 characters drawn uniformly from A-Z, a-z and 0-9 with a
// cryptographically secure generator.
std::string random_secret_text();

// <meta name="NAME" content="VALUE"  (no closing ">"), with ", &, < and > of
// the value written as entities.
std::string oauth_meta_tag(std::string_view name, std::string_view value);

}  // namespace v1::common::config
