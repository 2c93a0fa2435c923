#include "v1/common/config/build.h"

namespace v1::common::config {

std::unique_ptr<Core> build(v1::store::build::StoreSet stores, v1::store::registry::Bootstrap& context) {
  auto metadata = parse_metadata(context);
  auto email = parse_email(context);
  auto blob = BlobConfig::parse(context);
  // The Sieve compilers and runtimes with the compiled system and user
  // global scripts; a user global script that does not compile is a warning.
  std::vector<ScriptsWarning> script_warnings;
  auto scripts = parse_scripts(context, {email.max_header_count, email.max_header_size}, context.node().hostname,
                               script_warnings);
  for (auto& w : script_warnings)
    context.push_warning({std::move(w.message), w.id, w.object,
                          v1::registry::Property(v1::store::registry::BootstrapWarning::kNoProperty)});
  auto network = parse_network(context);
  auto smtp = parse_smtp(context);
  auto jmap = parse_jmap(context);
  jmap.capabilities = build_jmap_capabilities(context, jmap);
  auto imap = parse_imap(context);
  auto oauth = parse_oauth(context);
  auto metrics = parse_metrics(context);
  auto spam = parse_spam_filter(context);
  auto groupware = parse_groupware(context);
  return std::make_unique<Core>(Core{std::move(metadata), std::move(email), std::move(blob), std::move(scripts), network,
                                     std::move(smtp), std::move(jmap), std::move(imap), std::move(oauth), metrics,
                                     spam, std::move(groupware), std::move(stores)});
}

}  // namespace v1::common::config
