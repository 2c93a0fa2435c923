#include "v1/common/config/jmap_capabilities.h"

#include <algorithm>
#include <set>

#include "v1/common/config/mail_store.h"
#include "v1/common/config/singleton.h"
#include "v1/registry/descriptor.h"
#include "v1/registry/schema/address_book.h"
#include "v1/registry/schema/calendar.h"
#include "v1/registry/schema/email.h"
#include "v1/registry/schema/sieve.h"

namespace v1::common::config {

namespace schema = v1::registry::schema;
using v1::store::registry::Bootstrap;

std::optional<std::uint64_t> CapabilityValue::number(std::string_view name) const {
  for (const auto& [n, v] : numbers)
    if (n == name) return v;
  return std::nullopt;
}

const std::vector<std::string>* CapabilityValue::list(std::string_view name) const {
  for (const auto& [n, v] : lists)
    if (n == name) return &v;
  return nullptr;
}

std::string icalendar_duration_text(std::uint64_t seconds) {
  if (seconds == 0) return "PT0S";
  std::string text = "P";
  const std::uint64_t weeks = seconds / 604800, days = seconds % 604800 / 86400, hours = seconds % 86400 / 3600,
                      minutes = seconds % 3600 / 60, secs = seconds % 60;
  if (weeks) text += std::to_string(weeks) + "W";
  if (days) text += std::to_string(days) + "D";
  if (hours || minutes || secs) {
    text += "T";
    if (hours) text += std::to_string(hours) + "H";
    if (minutes) text += std::to_string(minutes) + "M";
    if (secs) text += std::to_string(secs) + "S";
  }
  return text;
}

namespace {

constexpr std::uint64_t kUnlimited = 4294967295;

// The Sieve extension names in the compiler's list, without the disabled
// ones, sorted.
std::vector<std::string> sieve_extensions(const std::vector<std::uint16_t>& disabled) {
  std::vector<std::string> names;
  for (const auto* e : v1::registry::desc::all_enums()) {
    if (e->name != "SieveCapability") continue;
    const std::set<std::uint16_t> off(disabled.begin(), disabled.end());
    for (std::size_t i = 0; i < e->values.size(); ++i)
      if (!off.contains(static_cast<std::uint16_t>(i))) names.emplace_back(e->values[i]);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> reserved_file_names() {
  std::vector<std::string> names = {".", "..", "CON", "PRN", "AUX", "NUL"};
  for (const char* prefix : {"COM", "LPT"})
    for (int i = 0; i <= 9; ++i) names.push_back(prefix + std::to_string(i));
  return names;
}

}  // namespace

JmapCapabilities build_jmap_capabilities(Bootstrap& context, const JmapConfig& jmap) {
  const auto email = read_singleton<schema::Email>(context);
  const auto calendar = read_singleton<schema::Calendar>(context);
  const auto books = read_singleton<schema::AddressBook>(context);
  const auto sieve = read_singleton<schema::SieveUserInterpreter>(context);

  JmapCapabilities caps;
  auto add = [&caps](std::uint8_t bit, CapabilityValue server, std::optional<CapabilityValue> account) {
    caps.server.emplace_back(bit, std::move(server));
    if (account) caps.account[bit] = std::move(*account);
  };

  CapabilityValue core;
  core.numbers = {{"maxSizeUpload", jmap.max_upload_size},
                  {"maxConcurrentUpload", jmap.max_concurrent_uploads.value_or(kUnlimited)},
                  {"maxSizeRequest", jmap.max_request_size},
                  {"maxConcurrentRequests", jmap.max_concurrent_requests.value_or(kUnlimited)},
                  {"maxCallsInRequest", jmap.max_method_calls},
                  {"maxObjectsInGet", jmap.max_get_results},
                  {"maxObjectsInSet", jmap.max_set_objects}};
  core.lists = {{"collationAlgorithms", {"i;ascii-numeric", "i;ascii-casemap", "i;unicode-casemap"}}};
  add(0, std::move(core), std::nullopt);

  CapabilityValue mail;
  mail.numbers = {{"maxMailboxesPerEmail", email.maxMailboxesPerEmail},
                  {"maxMailboxDepth", email.maxMailboxDepth},
                  {"maxSizeMailboxName", email.maxMailboxNameLength},
                  {"maxSizeAttachmentsPerEmail", email.maxAttachmentSize}};
  mail.lists = {{"emailQuerySortOptions",
                 {"receivedAt", "size", "from", "to", "subject", "sentAt", "hasKeyword", "allInThreadHaveKeyword",
                  "someInThreadHaveKeyword"}}};
  mail.flags = {{"mayCreateTopLevelMailbox", true}};
  add(1, {}, std::move(mail));

  CapabilityValue cal;
  cal.numbers = {{"maxCalendarsPerEvent", calendar.maxCalendarsPerEvent},
                 {"maxParticipantsPerEvent", calendar.maxAttendees}};
  cal.texts = {{"maxExpandedQueryDuration", icalendar_duration_text(calendar.maxExpandedQueryDuration.seconds)},
               {"minDateTime", "0001-01-01T00:00:00"},
               {"maxDateTime", "9999-12-31T23:59:59"}};
  cal.flags = {{"mayCreateCalendar", true}};
  add(6, {}, std::move(cal));
  add(7, {}, CapabilityValue{});

  CapabilityValue contacts;
  contacts.numbers = {{"maxAddressBooksPerCard", books.maxAddressBooksPerCard}};
  contacts.flags = {{"mayCreateAddressBook", true}};
  add(4, {}, std::move(contacts));
  add(5, {}, CapabilityValue{});

  CapabilityValue files;
  files.lists = {{"forbiddenCharacters", {"/", "<", ">", ":", "\"", "\\", "|", "?", "*"}},
                 {"reservedNames", reserved_file_names()}};
  add(15, {}, std::move(files));

  CapabilityValue zero;
  zero.numbers = {{"count", 0}};
  add(12, {}, std::move(zero));
  add(14, {}, CapabilityValue{});

  CapabilityValue submission;
  submission.numbers = {{"maxDelayedSend", 2592000}};
  submission.lists = {{"DELIVERBY", {}}, {"DSN", {}},      {"FUTURERELEASE", {}},
                      {"MT-PRIORITY", {"MIXER"}}, {"REQUIRETLS", {}}, {"SIZE", {}}};
  add(2, {}, std::move(submission));
  add(3, {}, CapabilityValue{});

  CapabilityValue sieve_server;
  sieve_server.texts = {{"implementation", "Tarnwick v1.0.0"}};
  CapabilityValue sieve_account;
  sieve_account.numbers = {{"maxSizeScriptName", sieve.maxScriptNameLength},
                           {"maxSizeScript", sieve.maxScriptSize},
                           {"maxNumberScripts", sieve.maxScripts.value_or(kUnlimited)},
                           {"maxNumberRedirects", sieve.maxRedirects}};
  sieve_account.lists = {{"sieveExtensions", sieve_extensions(sieve.disableCapabilities)},
                         {"notificationMethods", sieve.allowedNotifyUris}};
  add(9, std::move(sieve_server), std::move(sieve_account));

  CapabilityValue blob;
  blob.numbers = {{"maxSizeBlobSet", jmap.max_upload_size}, {"maxDataSources", jmap.max_set_objects}};
  blob.lists = {{"supportedDigestAlgorithms", {"sha", "sha-256", "sha-512"}},
                {"supportedTypeNames", {"0", "4", "12", "14", "17"}}};
  add(10, {}, std::move(blob));
  add(11, {}, CapabilityValue{});
  add(19, {}, CapabilityValue{});
  add(20, {}, CapabilityValue{});

  CapabilityValue texts;
  texts.lists = {{"values", {}}};
  add(18, std::move(texts), std::nullopt);
  return caps;
}

}  // namespace v1::common::config
