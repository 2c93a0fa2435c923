// The protocol limits of the mail store as the settings build reads them
// from the Metadata, Imap and Jmap singletons. A missing singleton gives
// the defaults silently; an invalid one a Validation issue and the
// defaults for the whole object; a Web Push key that cannot be used a
// Build issue and no signer.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "v1/common/config/jmap_capabilities.h"
#include "generic/webpush/vapid_signer.h"

namespace v1::store::registry {
class Bootstrap;
}

namespace v1::common::config {

using generic::webpush::VapidSigner;

using Millis = std::chrono::milliseconds;

// A request rate: at most `count` requests per `period`.
struct RateLimit {
  std::uint64_t count = 0;
  Millis period{0};
  friend bool operator==(const RateLimit&, const RateLimit&) = default;
};

struct MetadataConfig {
  std::optional<std::string> imap_server_admin;
  std::optional<std::string> imap_server_comment;
  std::optional<std::uint32_t> max_depth;
  // Bit n set: the mail store's data type n may carry metadata (Email 0,
  // Mailbox 3, SieveScript 12, Calendar 13, CalendarEvent 14, AddressBook
  // 16, ContactCard 17, FileNode 18).
  std::uint64_t data_types = 0;
  std::uint64_t max_entry_size = 0;
  std::uint64_t max_size = 0;
  std::uint64_t max_private_size = 0;
  std::uint64_t max_entries = 0;
  std::uint64_t max_query_scan = 0;
  bool private_metadata = false;
  bool vendor_namespaces = false;
};

struct ImapConfig {
  std::optional<std::uint64_t> max_concurrent_connections;
  Millis anonymous_timeout{0};
  Millis authenticated_timeout{0};
  Millis idle_timeout{0};
  std::optional<RateLimit> rate_limit;
  std::uint64_t max_request_size = 0;
  std::uint32_t max_auth_failures = 0;
  std::uint32_t max_messages_per_command = 0;
  std::uint32_t max_messages_per_save = 0;
  std::uint32_t min_uid_batch_size = 0;
  std::uint32_t max_uid_batches = 0;
  bool allow_plain_text_auth = false;
};

struct JmapConfig {
  std::uint64_t max_request_size = 0;
  std::uint64_t max_method_calls = 0;
  std::optional<std::uint64_t> max_concurrent_requests;
  std::optional<std::uint64_t> max_concurrent_uploads;
  std::uint64_t max_upload_size = 0;
  std::uint64_t max_upload_count = 0;
  std::uint64_t upload_quota = 0;
  Millis upload_ttl{0};
  std::uint64_t max_get_results = 0;
  std::uint64_t max_set_objects = 0;
  std::uint64_t max_query_results = 0;
  std::uint64_t max_changes_results = 0;
  std::uint64_t max_snippet_results = 0;
  std::uint64_t parse_limit_email = 0;
  std::uint64_t parse_limit_contact = 0;
  std::uint64_t parse_limit_event = 0;
  std::optional<std::uint64_t> max_subscriptions;
  Millis event_source_throttle{0};
  Millis push_attempt_wait{0};
  Millis push_retry_wait{0};
  Millis push_throttle{0};
  Millis push_request_timeout{0};
  Millis push_verify_timeout{0};
  std::uint64_t max_push_attempts = 0;
  std::uint64_t max_push_size = 0;
  std::uint64_t push_shards_total = 0;
  Millis websocket_heartbeat{0};
  Millis websocket_throttle{0};
  Millis websocket_timeout{0};
  // The contact the Web Push tokens name, and the signer when a usable key
  // is configured.
  std::optional<std::string> web_push_contact;
  std::optional<VapidSigner> web_push_signer;
  // What the server announces (build_jmap_capabilities).
  JmapCapabilities capabilities;
};

// A 64-bit count held in 32 bits, saturating at 4294967295.
constexpr std::uint32_t saturate_u32(std::uint64_t value) {
  return value > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<std::uint32_t>(value);
}

MetadataConfig parse_metadata(v1::store::registry::Bootstrap& context);
ImapConfig parse_imap(v1::store::registry::Bootstrap& context);
JmapConfig parse_jmap(v1::store::registry::Bootstrap& context);

}  // namespace v1::common::config
