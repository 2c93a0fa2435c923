#include "v1/common/config/inner/web_apps.h"

#include <filesystem>

#include "generic/codec/base32_custom.h"
#include "platform/hash/blake3.h"
#include "v1/registry/schema/application.h"
#include "v1/store/registry/bootstrap.h"

namespace v1::common::config::inner {

namespace schema = v1::registry::schema;

std::string meta_tag(std::string_view name, std::string_view value) {
  std::string tag = "<meta name=\"";
  tag.append(name).append("\" content=\"");
  for (char c : value) {
    switch (c) {
      case '"': tag += "&quot;"; break;
      case '&': tag += "&amp;"; break;
      case '<': tag += "&lt;"; break;
      case '>': tag += "&gt;"; break;
      default: tag += c;
    }
  }
  tag += '"';
  return tag;
}

namespace {

bool usable_scope(std::string_view scope) {
  if (scope.empty()) return false;
  for (unsigned char c : scope)
    if (c < 33 || c > 126 || c == '"' || c == '\\') return false;
  return true;
}

std::string strip_slashes(std::string_view prefix) {
  while (!prefix.empty() && prefix.front() == '/') prefix.remove_prefix(1);
  while (!prefix.empty() && prefix.back() == '/') prefix.remove_suffix(1);
  return std::string(prefix);
}

WebApplication web_application(std::uint64_t id, const schema::Application& app) {
  std::array<char, 13> buffer;
  const std::string id_text(generic::codec::base32_custom::write_number(id, buffer));
  WebApplication w;
  w.id = id;
  for (const auto& prefix : app.urlPrefix) w.url_prefixes.push_back(strip_slashes(prefix));
  if (app.oauthClientId) w.client_id_tag = meta_tag("oauth-client-id", *app.oauthClientId);
  std::string scopes;
  for (const auto& scope : app.oauthScopes) {
    if (!usable_scope(scope)) continue;
    if (!scopes.empty()) scopes += ' ';
    scopes += scope;
  }
  if (!scopes.empty()) w.scopes_tag = meta_tag("oauth-scopes", scopes);
  const std::filesystem::path dir =
      app.unpackDirectory ? std::filesystem::path(*app.unpackDirectory) : std::filesystem::temp_directory_path();
  w.unpack_path = (dir / id_text).string();
  const auto digest = platform::hash::blake3("TARNWICK_APP_" + id_text);
  std::copy(digest.begin(), digest.end(), w.bundle_key.begin());
  w.resource_url = app.resourceUrl;
  w.update_interval = app.autoUpdateInterval;
  w.description = app.description;
  return w;
}

}  // namespace

std::vector<WebApplication> read_web_applications(v1::store::registry::Bootstrap& context) {
  std::vector<WebApplication> out;
  for (const auto& listed : context.list(v1::registry::ObjectType(schema::Application::kKind))) {
    const auto& app = *listed.object.get<schema::Application>();
    if (app.enable) out.push_back(web_application(listed.id, app));
  }
  return out;
}

}  // namespace v1::common::config::inner
