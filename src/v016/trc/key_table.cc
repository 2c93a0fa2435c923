// The names of the version 0.16 context keys, in number order.
#include "v016/trc/key.h"

#include "generic/trc/diag.h"
#include "generic/trc/table_index.h"

namespace v016::trc {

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
};
static_assert(std::size(kNames) == kKeyCount);

using Names = generic::trc::detail::EnumNames<Key, kNames>;

}  // namespace

std::string_view key_name(Key key) { return Names::name(key); }

std::optional<Key> try_parse_key(std::string_view name) { return Names::parse(name); }

void diag(generic::trc::DiagWriter& w, Key key) { w.capitalized(key_name(key)); }

}  // namespace v016::trc
