#include "v1/common/config/mail_store.h"

#include <array>
#include <fstream>
#include <iterator>

#include "platform/text/white_space.h"
#include "v1/common/config/blob_encryption_key.h"
#include "v1/common/config/contact_uri.h"
#include "v1/common/config/signing_key.h"
#include "v1/common/config/singleton.h"
#include "v1/registry/schema/imap.h"
#include "v1/registry/schema/jmap.h"
#include "v1/registry/schema/metadata.h"
#include "v1/registry/utils/secret/secret_key.h"

namespace v1::common::config {

namespace schema = v1::registry::schema;
using v1::registry::ObjectType;
using v1::store::registry::Bootstrap;

namespace {

// The mail store's data type number of each MetadataDataType, in the
// enumeration's order.
constexpr std::array<std::uint8_t, 8> kMetadataDataTypeBits = {0, 3, 12, 13, 14, 16, 17, 18};

Millis as_millis(const v1::registry::types::Duration& d) { return Millis(d.millis()); }

void record_jmap_problem(Bootstrap& context, std::string message) {
  context.push_issue(v1::store::registry::MessageIssue{kSingletonId, ObjectType(schema::Jmap::kKind), std::move(message)});
}

}  // namespace

MetadataConfig parse_metadata(Bootstrap& context) {
  const auto m = read_singleton<schema::Metadata>(context);
  MetadataConfig c;
  c.imap_server_admin = m.imapServerAdmin;
  c.imap_server_comment = m.imapServerComment;
  if (m.maxDepth) c.max_depth = saturate_u32(*m.maxDepth);
  for (auto t : m.dataTypes)
    if (t < kMetadataDataTypeBits.size()) c.data_types |= std::uint64_t{1} << kMetadataDataTypeBits[t];
  c.max_entry_size = m.maxEntrySize;
  c.max_size = m.maxSize;
  c.max_private_size = m.maxPrivateSize;
  c.max_entries = m.maxEntries;
  c.max_query_scan = m.maxQueryScan;
  c.private_metadata = m.privateMetadata;
  c.vendor_namespaces = m.vendorNamespaces;
  return c;
}

ImapConfig parse_imap(Bootstrap& context) {
  const auto i = read_singleton<schema::Imap>(context);
  ImapConfig c;
  c.max_concurrent_connections = i.maxConcurrentConnections;
  c.anonymous_timeout = as_millis(i.anonymousTimeout);
  c.authenticated_timeout = as_millis(i.authenticatedTimeout);
  c.idle_timeout = as_millis(i.idleTimeout);
  if (i.rateLimit) c.rate_limit = RateLimit{i.rateLimit->count, as_millis(i.rateLimit->period)};
  c.max_request_size = i.maxRequestSize;
  c.max_auth_failures = saturate_u32(i.maxAuthFailures);
  c.max_messages_per_command = saturate_u32(i.maxMessagesPerCommand);
  c.max_messages_per_save = saturate_u32(i.maxMessagesPerSave);
  c.min_uid_batch_size = saturate_u32(i.minUidBatchSize);
  c.max_uid_batches = saturate_u32(i.maxUidBatches);
  c.allow_plain_text_auth = i.allowPlainTextAuth;
  return c;
}

namespace {

// The Web Push contact: the configured one normalised, else the node's
// postmaster, else none (no host name).
std::optional<std::string> web_push_contact(const Bootstrap& context, const std::optional<std::string>& configured) {
  if (configured)
    if (auto contact = normalize_contact_uri(*configured)) return contact;
  const std::string& host = context.node().hostname;
  if (host.empty()) return std::nullopt;
  return "mailto:postmaster@" + host;
}

std::optional<VapidSigner> web_push_signer(Bootstrap& context, const schema::Jmap& j,
                                           const std::optional<std::string>& contact) {
  // A key file holding nothing (or only white space) means no key; the
  // secret reader would refuse it as an error.
  if (j.webPushKey.variant == schema::SecretTextOptional::kFile) {
    std::ifstream in(j.webPushKey.file.filePath, std::ios::binary);
    if (in) {
      const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (platform::text::trim_white_space(content).empty()) return std::nullopt;
    }
  }
  auto secret = v1::registry::utils::secret::resolve_text(j.webPushKey);
  if (!secret) {
    record_jmap_problem(context, "Unable to retrieve Web Push key: " + secret.error());
    return std::nullopt;
  }
  if (!*secret) return std::nullopt;
  const std::string_view pem = platform::text::trim_white_space((*secret)->view());
  if (pem.empty()) return std::nullopt;
  auto key = load_ecdsa_signing_key(pem);
  if (key && key->algorithm != "ES256") key = std::unexpected(std::string("the key is not a P-256 key"));
  if (!key) {
    record_jmap_problem(context, "Invalid Web Push VAPID key: " + key.error());
    return std::nullopt;
  }
  return VapidSigner::create(std::move(key->key), contact);
}

}  // namespace

JmapConfig parse_jmap(Bootstrap& context) {
  const auto j = read_singleton<schema::Jmap>(context);
  JmapConfig c;
  c.max_request_size = j.maxRequestSize;
  c.max_method_calls = j.maxMethodCalls;
  c.max_concurrent_requests = j.maxConcurrentRequests;
  c.max_concurrent_uploads = j.maxConcurrentUploads;
  c.max_upload_size = j.maxUploadSize;
  c.max_upload_count = j.maxUploadCount;
  c.upload_quota = j.uploadQuota;
  c.upload_ttl = as_millis(j.uploadTtl);
  c.max_get_results = j.maxGetResults;
  c.max_set_objects = j.maxSetObjects;
  c.max_query_results = j.maxQueryResults;
  c.max_changes_results = j.maxChangesResults;
  c.max_snippet_results = j.maxSnippetResults;
  c.parse_limit_email = j.parseLimitEmail;
  c.parse_limit_contact = j.parseLimitContact;
  c.parse_limit_event = j.parseLimitEvent;
  c.max_subscriptions = j.maxSubscriptions;
  c.event_source_throttle = as_millis(j.eventSourceThrottle);
  c.push_attempt_wait = as_millis(j.pushAttemptWait);
  c.push_retry_wait = as_millis(j.pushRetryWait);
  c.push_throttle = as_millis(j.pushThrottle);
  c.push_request_timeout = as_millis(j.pushRequestTimeout);
  c.push_verify_timeout = as_millis(j.pushVerifyTimeout);
  c.max_push_attempts = j.maxPushAttempts;
  c.max_push_size = j.maxPushSize;
  c.push_shards_total = j.pushShardsTotal;
  c.websocket_heartbeat = as_millis(j.websocketHeartbeat);
  c.websocket_throttle = as_millis(j.websocketThrottle);
  c.websocket_timeout = as_millis(j.websocketTimeout);
  c.web_push_contact = web_push_contact(context, j.webPushContact);
  c.web_push_signer = web_push_signer(context, j, c.web_push_contact);
  return c;
}

}  // namespace v1::common::config
