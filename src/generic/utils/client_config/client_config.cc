#include "generic/utils/client_config/client_config.h"

#include <cstdio>
#include <cstdlib>

namespace generic::utils::client_config {
namespace {

constexpr std::string_view kProtocolNames[] = {"jmap",    "imap",    "pop3",   "smtp",
                                               "caldav",  "carddav", "webdav", "managesieve"};
constexpr bool kUrlProtocol[] = {true, false, false, false, true, true, true, false};
constexpr std::string_view kUrlPaths[] = {"/jmap/session", "", "", "", "/dav/cal/", "/dav/card/", "/dav/file/", ""};

void append_json_string(std::string& out, std::string_view text) {
  out.push_back('"');
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out.push_back(char(c));
        }
    }
  }
  out.push_back('"');
}

// Appends ,"key": or "key": as the object's first member.
void append_member_key(std::string& out, bool& first, std::string_view key) {
  if (!first) out.push_back(',');
  first = false;
  append_json_string(out, key);
  out.push_back(':');
}

std::optional<std::uint32_t> logo_dimension(std::string_view text) {
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + std::uint64_t(c - '0');
    if (value > 0xFFFFFFFFu) return std::nullopt;
  }
  return std::uint32_t(value);
}

}  // namespace

std::string ClientConfigDocument::render() const {
  std::string out = "{\"protocols\":{";
  bool first = true;
  for (std::size_t i = 0; i < protocols.size(); ++i) {
    if (!protocols[i]) continue;
    append_member_key(out, first, kProtocolNames[i]);
    out += kUrlProtocol[i] ? "{\"url\":" : "{\"host\":";
    append_json_string(out, *protocols[i]);
    out.push_back('}');
  }
  out.push_back('}');
  if (authentication) {
    out += ",\"authentication\":{";
    if (authentication->oauth_issuer) {
      out += "\"oauth-public\":{\"issuer\":";
      append_json_string(out, *authentication->oauth_issuer);
      out += "},";
    }
    out += authentication->password ? "\"password\":true}" : "\"password\":false}";
  }
  out += ",\"info\":{\"provider\":{\"name\":";
  append_json_string(out, provider_name);
  if (provider_short_name) {
    out += ",\"shortName\":";
    append_json_string(out, *provider_short_name);
  }
  if (logo) {
    out += ",\"logo\":[";
    for (std::size_t i = 0; i < logo->size(); ++i) {
      const auto& l = (*logo)[i];
      if (i) out.push_back(',');
      out += "{\"url\":";
      append_json_string(out, l.url);
      out += ",\"content-type\":";
      append_json_string(out, l.content_type);
      if (l.width) out += ",\"width\":" + std::to_string(*l.width);
      if (l.height) out += ",\"height\":" + std::to_string(*l.height);
      out.push_back('}');
    }
    out.push_back(']');
  }
  out.push_back('}');
  if (help) {
    out += ",\"help\":{";
    bool first_help = true;
    if (help->documentation) {
      append_member_key(out, first_help, "documentation");
      append_json_string(out, *help->documentation);
    }
    if (help->developer) {
      append_member_key(out, first_help, "developer");
      append_json_string(out, *help->developer);
    }
    if (help->contact) {
      append_member_key(out, first_help, "contact");
      out.push_back('[');
      for (std::size_t i = 0; i < help->contact->size(); ++i) {
        if (i) out.push_back(',');
        append_json_string(out, (*help->contact)[i]);
      }
      out.push_back(']');
    }
    out.push_back('}');
  }
  out += "}}";
  return out;
}

std::optional<std::pair<std::string, std::string>> split_at_issuer_marker(std::string_view text) {
  const auto at = text.rfind(kIssuerMarker);
  if (at == std::string_view::npos) return std::nullopt;
  return std::pair{std::string(text.substr(0, at)), std::string(text.substr(at + kIssuerMarker.size()))};
}

ClientConfigParts build_client_config(std::string_view default_hostname, std::string_view node_hostname,
                                      std::span<const ServiceEntry> services,
                                      std::span<const std::pair<ProviderInfo, std::string>> provider_info) {
  ClientConfigParts parts;
  ClientConfigDocument doc;
  doc.authentication = ClientConfigDocument::Authentication{std::string(kIssuerMarker), true};
  parts.server_host = std::string(default_hostname.empty() ? node_hostname : default_hostname);
  parts.jmap_host = parts.server_host;

  for (const auto& service : services) {
    const std::string& host = service.hostname ? *service.hostname : parts.server_host;
    const auto index = std::size_t(service.protocol);
    if (index >= doc.protocols.size()) continue;
    doc.protocols[index] = kUrlProtocol[index] ? "https://" + host + std::string(kUrlPaths[index]) : host;
    if (service.protocol == ServiceProtocol::Jmap && host != parts.jmap_host) parts.jmap_host = host;
    if (service.protocol == ServiceProtocol::Caldav) parts.dav_services |= 4;
    if (service.protocol == ServiceProtocol::Carddav) parts.dav_services |= 2;
    if (service.protocol == ServiceProtocol::Webdav) parts.dav_services |= 8;
  }

  auto first_logo = [&doc]() -> ClientConfigLogo& {
    if (!doc.logo) doc.logo.emplace();
    if (doc.logo->empty()) doc.logo->emplace_back();
    return doc.logo->front();
  };
  auto help = [&doc]() -> ClientConfigHelp& {
    if (!doc.help) doc.help.emplace();
    return *doc.help;
  };
  for (const auto& [key, text] : provider_info) {
    switch (key) {
      case ProviderInfo::ProviderName: doc.provider_name = text; break;
      case ProviderInfo::ProviderShortName: doc.provider_short_name = text; break;
      case ProviderInfo::UserDocumentation: help().documentation = text; break;
      case ProviderInfo::DeveloperDocumentation: help().developer = text; break;
      case ProviderInfo::ContactUri: {
        auto& contact = help().contact;
        if (!contact) contact.emplace();
        contact->push_back(text);
        break;
      }
      case ProviderInfo::LogoUrl: first_logo().url = text; break;
      case ProviderInfo::LogoWidth: first_logo().width = logo_dimension(text); break;
      case ProviderInfo::LogoHeight: first_logo().height = logo_dimension(text); break;
    }
  }

  auto cut = split_at_issuer_marker(doc.render());
  if (!cut) std::abort();  // the template always holds the marker
  parts.template_head = std::move(cut->first);
  parts.template_tail = std::move(cut->second);
  doc.authentication->oauth_issuer.reset();
  parts.document = doc.render();
  return parts;
}

}  // namespace generic::utils::client_config
