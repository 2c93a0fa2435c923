#include "v1/common/config/build.h"

namespace v1::common::config {

std::unique_ptr<Core> build(v1::store::build::StoreSet stores, v1::store::registry::Bootstrap& context) {
  auto metadata = parse_metadata(context);
  auto email = parse_email(context);
  auto blob = BlobConfig::parse(context);
  // The Sieve system scripts are compiled by the Sieve settings reader,
  // which comes with the Sieve compiler; its stand-in gives no scripts.
  auto scripts = parse_system_scripts(context);
  auto network = parse_network(context);
  auto smtp = parse_smtp(context);
  auto jmap = parse_jmap(context);
  jmap.capabilities = build_jmap_capabilities(context, jmap);
  auto imap = parse_imap(context);
  auto oauth = parse_oauth(context);
  auto metrics = parse_metrics(context);
  auto spam = parse_spam_filter(context);
  auto groupware = parse_groupware(context);
  return std::make_unique<Core>(Core{std::move(metadata), std::move(email), std::move(blob), scripts, network,
                                     std::move(smtp), std::move(jmap), std::move(imap), std::move(oauth), metrics,
                                     spam, std::move(groupware), std::move(stores)});
}

}  // namespace v1::common::config
