// The client configuration document: which protocols the server offers on
// which host names and URLs, how clients authenticate and who the provider
// is, as compact JSON with a fixed member order (absent members omitted):
//   {"protocols":{jmap,imap,pop3,smtp,caldav,carddav,webdav,managesieve},
//    "authentication":{"oauth-public":{"issuer":..},"password":..},
//    "info":{"provider":{"name","shortName","logo":[{"url","content-type",
//    "width","height"}]},"help":{"documentation","developer","contact":[..]}}}
// URL protocols (jmap, caldav, carddav, webdav) carry {"url"}, the others
// {"host"}.
//
// The settings keep it twice: whole without an issuer, and as a template cut
// around the OAuth issuer (kIssuerMarker) so that the issuer can be put in
// later without writing the document again; head + issuer + tail is the
// document with that issuer (the issuer is the content of a JSON string).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace generic::utils::client_config {

inline constexpr std::string_view kIssuerMarker = "$$__SPLIT_HERE__$$";

// By ServiceProtocol number.
enum class ServiceProtocol : std::uint8_t { Jmap, Imap, Pop3, Smtp, Caldav, Carddav, Webdav, Managesieve };
// By ProviderInfo number.
enum class ProviderInfo : std::uint8_t {
  ProviderName,
  ProviderShortName,
  UserDocumentation,
  DeveloperDocumentation,
  ContactUri,
  LogoUrl,
  LogoWidth,
  LogoHeight
};

struct ClientConfigLogo {
  std::string url;
  std::string content_type;
  std::optional<std::uint32_t> width, height;
};

struct ClientConfigHelp {
  std::optional<std::string> documentation, developer;
  std::optional<std::vector<std::string>> contact;
};

struct ClientConfigDocument {
  // By ServiceProtocol number: the URL or host of each offered protocol.
  std::array<std::optional<std::string>, 8> protocols;
  struct Authentication {
    std::optional<std::string> oauth_issuer;
    bool password = true;
  };
  std::optional<Authentication> authentication;
  std::string provider_name = "Tarnwick";
  std::optional<std::string> provider_short_name;
  std::optional<std::vector<ClientConfigLogo>> logo;
  std::optional<ClientConfigHelp> help;

  std::string render() const;
};

// Cuts `text` at the last kIssuerMarker: (before, after), or nothing.
std::optional<std::pair<std::string, std::string>> split_at_issuer_marker(std::string_view text);

struct ServiceEntry {
  ServiceProtocol protocol;
  std::optional<std::string> hostname;  // none: the server host name
};

struct ClientConfigParts {
  std::string server_host;  // the default host name, else the node's
  std::string jmap_host;    // the jmap service's own host name, else server_host
  std::string template_head, template_tail;  // around the issuer
  std::string document;                      // without an issuer
  std::uint8_t dav_services = 1;             // 1, plus 4 caldav, 2 carddav, 8 webdav
};

// The document and names from the services and provider texts in stored
// order. Logo dimensions that are not unsigned 32-bit decimal numbers
// (an optional leading "+") are left absent.
ClientConfigParts build_client_config(std::string_view default_hostname, std::string_view node_hostname,
                                      std::span<const ServiceEntry> services,
                                      std::span<const std::pair<ProviderInfo, std::string>> provider_info);

}  // namespace generic::utils::client_config
