#include "v1/common/config/later_areas.h"

#include "v1/registry/schema/cache.h"
#include "v1/registry/schema/dns_resolver.h"
#include "v1/registry/schema/metric_settings.h"
#include "v1/registry/schema/tracer.h"
#include "v1/store/registry/bootstrap.h"

namespace v1::common::config {

namespace schema = v1::registry::schema;
using v1::registry::ObjectType;
using v1::store::registry::Bootstrap;

SmtpConfig parse_smtp(Bootstrap& context) {
  context.singleton(ObjectType(schema::DnsResolver::kKind));
  context.singleton(ObjectType(schema::Cache::kKind));
  SmtpConfig out;
  out.sender_auth = parse_sender_auth(context);
  return out;
}

MetricsConfig parse_metrics(Bootstrap& context) {
  context.singleton(ObjectType(schema::Metrics::kKind));
  context.list(ObjectType(schema::Tracer::kKind));
  return {};
}

SpamFilterConfig parse_spam_filter(Bootstrap&) { return {}; }

}  // namespace v1::common::config
