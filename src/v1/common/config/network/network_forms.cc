// The contact form (HttpForm singleton) and the address-to-network and
// country lookup (Asn singleton) of the network settings.
#include "v1/common/config/blob_encryption_key.h"
#include "v1/common/config/network/network_parts.h"
#include "v1/common/config/singleton.h"
#include "v1/registry/schema/asn.h"
#include "v1/registry/schema/http.h"
#include "v1/registry/utils/http/headers.h"
#include "v1/registry/utils/http/http_auth.h"
#include "v1/store/registry/bootstrap.h"

namespace v1::common::config::network {

namespace schema = v1::registry::schema;
using v1::registry::ObjectType;
using v1::store::registry::Bootstrap;

std::optional<ContactForm> parse_contact_form(Bootstrap& context) {
  auto form = read_singleton<schema::HttpForm>(context);
  if (!form.enable) return std::nullopt;
  if (form.deliverTo.empty()) {
    context.push_issue(v1::store::registry::MessageIssue{
        kSingletonId, ObjectType(schema::HttpForm::kKind),
        "Contact form is enabled but no recipient addresses are configured"});
    return std::nullopt;
  }
  ContactForm out;
  out.deliver_to = std::move(form.deliverTo);
  out.default_from_address = std::move(form.defaultFromAddress);
  out.default_name = std::move(form.defaultName);
  out.default_subject = std::move(form.defaultSubject);
  out.field_email = std::move(form.fieldEmail);
  out.field_name = std::move(form.fieldName);
  out.field_subject = std::move(form.fieldSubject);
  out.field_honey_pot = std::move(form.fieldHoneyPot);
  out.max_size = form.maxSize;
  if (form.rateLimit) out.rate_limit = network_rate(*form.rateLimit);
  out.validate_domain = form.validateDomain;
  return out;
}

AsnGeoLookup parse_asn_lookup(Bootstrap& context) {
  const auto asn = read_singleton<schema::Asn>(context);
  if (asn.variant == schema::Asn::kDns) {
    const auto& dns = asn.dns;
    return AsnDnsLookup{dns.zoneIpV4, dns.zoneIpV6, dns.separator, dns.indexAsn, dns.indexAsnName, dns.indexCountry};
  }
  if (asn.variant != schema::Asn::kResource) return std::monostate{};
  const auto& resource = asn.resource;
  namespace http = v1::registry::utils::http;
  // The secret goes only into the authorization header; a failure text
  // never holds it.
  auto headers = http::authorized_headers(resource.httpHeaders, http::credentials_of(resource.httpAuth), std::nullopt);
  if (!headers) {
    context.push_issue(v1::store::registry::MessageIssue{kSingletonId, ObjectType(schema::Asn::kKind),
                                                         "Unable to build HTTP headers: " + headers.error()});
    return std::monostate{};
  }
  AsnResourceLookup out;
  out.asn_urls = resource.asnUrls;
  out.geo_urls = resource.geoUrls;
  out.headers = headers->entries();
  out.max_size = resource.maxSize;
  out.refresh_interval = resource.refreshInterval;
  out.timeout = resource.timeout;
  out.allow_invalid_certs = resource.allowInvalidCerts;
  return out;
}

}  // namespace v1::common::config::network
