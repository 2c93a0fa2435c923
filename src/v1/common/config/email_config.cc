#include "v1/common/config/email_config.h"

#include <array>
#include <fmt/format.h>

#include "v1/common/config/blob_encryption_key.h"
#include "v1/common/config/mail_store.h"
#include "v1/common/config/singleton.h"
#include "v1/registry/descriptor.h"
#include "v1/registry/schema/address_book.h"
#include "v1/registry/schema/authentication.h"
#include "v1/registry/schema/calendar.h"
#include "v1/registry/schema/data_retention.h"
#include "v1/registry/schema/domain.h"
#include "v1/registry/schema/email.h"
#include "v1/registry/schema/file_storage.h"
#include "v1/registry/schema/jmap.h"
#include "v1/registry/schema/search.h"
#include "v1/registry/schema/sieve.h"
#include "v1/registry/schema/system_settings.h"

namespace v1::common::config {

namespace schema = v1::registry::schema;
using v1::registry::ObjectType;
using v1::store::registry::Bootstrap;

namespace {

std::uint32_t account_limit(const std::optional<std::uint64_t>& value) {
  return value ? saturate_u32(*value) : kNoLimit;
}

// The default domain's name, or the placeholder when none is set or it
// cannot be used.
std::string default_domain_name(Bootstrap& context, const schema::SystemSettings& system) {
  if (system.defaultDomainId == v1::registry::types::kUnsetId) return kPlaceholderDomain;
  const ObjectType domain_kind(schema::Domain::kKind);
  const std::uint64_t id = system.defaultDomainId;
  auto read = context.registry().get(domain_kind, id);
  if (!read) {
    context.push_store_error(std::move(read.error()), v1::store::registry::ObjectId{domain_kind, id});
    return kPlaceholderDomain;
  }
  if (!*read || context.apply_filter((*read)->object, (*read)->hash)) {
    context.push_issue(v1::store::registry::NotFoundIssue{id, domain_kind});
    context.push_issue(v1::store::registry::MessageIssue{kSingletonId, ObjectType(schema::SystemSettings::kKind),
                                                         fmt::format("Default domain with ID {} not found", id)});
    return kPlaceholderDomain;
  }
  auto& found = *read;
  v1::registry::ValidationErrors errors;
  if (!v1::registry::schema::validate_object(found->object, errors)) {
    context.push_issue(v1::store::registry::InvalidIssue{id, domain_kind, std::move(errors)});
    return kPlaceholderDomain;
  }
  return found->object.get<schema::Domain>()->name;
}

// SpecialUse in its enumeration order: the folder role, or -1 for the
// shared folders root.
constexpr std::array<int, 11> kSpecialUseRoles = {0, 1, 2, 3, 4, 5, -1, 7, 9, 10, 11};

void add_default_folders(EmailConfig& c, const schema::Email& email) {
  c.shared_folders_root = "Shared Folders";
  for (const auto& [use, folder] : email.defaultFolders) {
    if (use >= kSpecialUseRoles.size()) continue;
    const int role = kSpecialUseRoles[use];
    if (role < 0) {
      c.shared_folders_root = folder.name;
      continue;
    }
    c.default_folders.push_back(DefaultFolder{folder.name, folder.aliases, folder.subscribe,
                                              folder.create || role <= 2, static_cast<std::uint8_t>(role)});
  }
  static constexpr std::array<std::pair<std::uint8_t, const char*>, 5> kRequired = {
      {{0, "Inbox"}, {1, "Deleted Items"}, {2, "Junk Mail"}, {3, "Drafts"}, {5, "Sent Items"}}};
  for (const auto& [role, name] : kRequired) {
    bool present = false;
    for (const auto& f : c.default_folders) present = present || f.role == role;
    if (!present) c.default_folders.push_back(DefaultFolder{name, {}, true, true, role});
  }
}

generic::nlp::Language search_language(std::uint16_t locale) {
  for (const auto* e : v1::registry::desc::all_enums()) {
    if (e->name != "Locale" || locale >= e->values.size()) continue;
    if (auto language = generic::nlp::Language::from_language_tag(e->values[locale])) return *language;
  }
  return generic::nlp::Language::English;
}

}  // namespace

EmailConfig parse_email(Bootstrap& context) {
  EmailConfig c;
  const auto email = read_singleton<schema::Email>(context);
  c.encryption = read_singleton<schema::Encryption>(context);
  c.encryption_gateway = EncryptionGateway::parse(context, c.encryption);
  read_singleton<schema::DataRetention>(context);
  const auto sieve = read_singleton<schema::SieveUserInterpreter>(context);
  const auto search = read_singleton<schema::Search>(context);
  const auto jmap = read_singleton<schema::Jmap>(context);
  const auto files = read_singleton<schema::FileStorage>(context);
  const auto calendar = read_singleton<schema::Calendar>(context);
  const auto books = read_singleton<schema::AddressBook>(context);
  const auto system = read_singleton<schema::SystemSettings>(context);
  const auto auth = read_singleton<schema::Authentication>(context);

  c.default_domain = default_domain_name(context, system);

  AccountLimits& l = c.limits;
  l.mailboxes = account_limit(email.maxMailboxes);
  l.identities = account_limit(email.maxIdentities);
  l.masked_addresses = account_limit(email.maxMaskedAddresses);
  l.public_keys = account_limit(email.maxPublicKeys);
  l.submissions = account_limit(email.maxSubmissions);
  l.messages = account_limit(email.maxMessages);
  l.api_keys = account_limit(auth.maxApiKeys);
  l.app_passwords = account_limit(auth.maxAppPasswords);
  l.subscriptions = account_limit(jmap.maxSubscriptions);
  l.calendars = account_limit(calendar.maxCalendars);
  l.events = account_limit(calendar.maxEvents);
  l.event_notifications = account_limit(calendar.maxEventNotifications);
  l.participant_identities = account_limit(calendar.maxParticipantIdentities);
  l.address_books = account_limit(books.maxAddressBooks);
  l.contacts = account_limit(books.maxContacts);
  l.files = account_limit(files.maxFiles);
  l.folders = account_limit(files.maxFolders);
  l.scripts = account_limit(sieve.maxScripts);

  add_default_folders(c, email);

  if (search.indexEmail) c.search_index[0] = search.indexEmailFields;
  if (search.indexCalendar) c.search_index[1] = search.indexCalendarFields;
  if (search.indexContacts) c.search_index[2] = search.indexContactFields;
  if (search.indexTelemetry) c.search_index[3] = {};
  if (search.indexFiles) c.search_index[4] = {};

  c.max_message_size = email.maxMessageSize;
  c.max_attachment_size = email.maxAttachmentSize;
  c.max_header_size = email.maxHeaderSize;
  c.max_header_count = email.maxHeaderCount;
  if (c.max_header_count > kMaxHeaderCountCap) {
    context.push_warning(v1::store::registry::BootstrapWarning{
        fmt::format("maxHeaderCount {} exceeds the supported maximum, using {}", c.max_header_count,
                    kMaxHeaderCountCap),
        kSingletonId, ObjectType(schema::Email::kKind)});
    c.max_header_count = kMaxHeaderCountCap;
  }
  c.max_flag_length = email.maxFlagLength;
  c.max_flags_per_email = email.maxFlagsPerEmail;
  c.max_mailboxes_per_email = email.maxMailboxesPerEmail;
  c.max_mailbox_depth = email.maxMailboxDepth;
  c.max_mailbox_name_length = email.maxMailboxNameLength;

  c.default_language = search_language(search.defaultLanguage);
  return c;
}

}  // namespace v1::common::config
