// The mail store settings of the settings build: the message limits of the
// Email singleton, the account defaults drawn from several singletons
// (default domain, per-account limits, default folders, search index and
// language) and the encryption-at-rest settings (Encryption singleton).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "generic/nlp/language.h"
#include "v1/common/config/encryption_gateway.h"
#include "v1/registry/schema/encryption.h"

namespace v1::store::registry {
class Bootstrap;
}

namespace v1::common::config {

// The most a user can create of one kind; 4294967295 is no limit.
inline constexpr std::uint32_t kNoLimit = 0xFFFFFFFFu;

// The domain used when the settings name no default domain.
inline constexpr const char* kPlaceholderDomain = "localhost.localdomain";

// The supported maximum of header fields in one message.
inline constexpr std::uint64_t kMaxHeaderCountCap = 65534;

struct DefaultFolder {
  std::string name;
  std::vector<std::string> aliases;
  bool subscribe = true;
  bool create = true;
  std::uint8_t role = 0;  // 0 inbox, 1 trash, 2 junk, 3 drafts, 4 archive, 5 sent, 7 important, ...
  friend bool operator==(const DefaultFolder&, const DefaultFolder&) = default;
};

struct AccountLimits {
  std::uint32_t mailboxes = kNoLimit, identities = kNoLimit, masked_addresses = kNoLimit,
                public_keys = kNoLimit, submissions = kNoLimit, messages = kNoLimit, api_keys = kNoLimit,
                app_passwords = kNoLimit, subscriptions = kNoLimit, calendars = kNoLimit, events = kNoLimit,
                event_notifications = kNoLimit, participant_identities = kNoLimit, address_books = kNoLimit,
                contacts = kNoLimit, files = kNoLimit, folders = kNoLimit, scripts = kNoLimit;
};

struct EmailConfig {
  // Message limits.
  std::uint64_t max_message_size = 0;
  std::uint64_t max_attachment_size = 0;
  std::uint64_t max_header_size = 0;
  std::uint64_t max_header_count = 0;  // at most kMaxHeaderCountCap
  std::uint64_t max_flag_length = 0;
  std::uint64_t max_flags_per_email = 0;
  std::uint64_t max_mailboxes_per_email = 0;
  std::uint64_t max_mailbox_depth = 0;
  std::uint64_t max_mailbox_name_length = 0;

  // Account defaults.
  std::string default_domain;
  AccountLimits limits;
  std::vector<DefaultFolder> default_folders;
  std::string shared_folders_root;
  // Indexed collection number (0 e-mail, 1 calendar, 2 contacts, 3
  // tracing, 4 files) to its indexed field numbers.
  std::map<std::uint8_t, std::vector<std::uint16_t>> search_index;
  generic::nlp::Language default_language = generic::nlp::Language::English;

  // Encryption at rest and the encryption gateway, as stored (or defaults).
  v1::registry::schema::Encryption encryption;
  // The encryption gateway built from it; none while it is disabled.
  std::shared_ptr<const EncryptionGateway> encryption_gateway;
};

EmailConfig parse_email(v1::store::registry::Bootstrap& context);

}  // namespace v1::common::config
