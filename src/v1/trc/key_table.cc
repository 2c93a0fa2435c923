// The names of the version 1 context keys, in number order.
#include "v1/trc/key.h"

#include <array>

#include "v1/trc/diag.h"
#include "v1/trc/table_index.h"

namespace v1::trc {

namespace {

constexpr std::string_view kNames[] = {
    "accountName", "accountId", "blobId", "causedBy", "changeId", "code", "collection", "contents",
    "details", "dkimFail", "dkimNone", "dkimPass", "dmarcNone", "dmarcPass", "dmarcQuarantine",
    "dmarcReject", "documentId", "domain", "due", "elapsed", "expires", "from", "hostname", "id",
    "key", "limit", "listenerId", "localIp", "localPort", "mailboxName", "mailboxId", "messageId",
    "nextDsn", "nextRetry", "path", "policy", "queueId", "rangeFrom", "rangeTo", "reason",
    "remoteIp", "remotePort", "reportId", "result", "size", "source", "spanId", "spfFail",
    "spfNone", "spfPass", "strict", "tls", "to", "total", "totalFailures", "totalSuccesses", "type",
    "uid", "uidNext", "uidValidity", "url", "validFrom", "validTo", "value", "version", "queueName",
    "name", "objectType", "property", "nodeId", "remoteNodeId", "taskId", "partition", "index",
    "attempt", "used", "period", "retryAfter", "command", "tag", "address", "ip", "headers",
    "query", "cipher", "resourceUid", "script", "model", "inputTokens", "outputTokens",
    "cachedTokens", "finishReason", "category", "probability", "confidence", "tier", "fingerprint",
};
static_assert(std::size(kNames) == kKeyCount);

constexpr auto kByName = v1::trc::detail::index_by_name(kNames, [](std::string_view n) { return n; });

}  // namespace

std::string_view key_name(Key key) {
  const auto i = static_cast<uint16_t>(key);
  return i < kKeyCount ? kNames[i] : std::string_view();
}

std::optional<Key> try_parse_key(std::string_view name) {
  // The shortest name has 2 bytes, the longest 15.
  if (name.size() < 2 || name.size() > 15) return std::nullopt;
  const std::string_view* n = v1::trc::detail::find_by_name(kNames, kByName, name, [](std::string_view s) { return s; });
  if (!n) return std::nullopt;
  return static_cast<Key>(n - kNames);
}

void diag(v1::trc::DiagWriter& w, Key key) { w.capitalized(key_name(key)); }

}  // namespace v1::trc
