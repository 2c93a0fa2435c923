#include "source_v016/push_subscription.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace source_v016 {
namespace {

constexpr std::array<std::string_view, 26> kEmailProperties = {
    "id",      "blobId",  "threadId",      "mailboxIds",    "keywords",  "size",      "receivedAt",
    "messageId", "inReplyTo", "references", "sender",       "from",      "to",        "cc",
    "bcc",     "replyTo", "subject",       "sentAt",        "preview",   "hasAttachment",
    "bodyStructure", "bodyValues", "textBody", "htmlBody",  "attachments", "headers"};

constexpr std::array<std::string_view, 7> kHeaderForms = {
    "", ":asText", ":asAddresses", ":asGroupedAddresses", ":asMessageIds", ":asDate", ":asURLs"};

constexpr std::array<std::string_view, 4> kUrgencies = {"very-low", "low", "normal", "high"};

constexpr std::array<std::string_view, 23> kDataTypes = {
    "Email",          "EmailDelivery", "EmailSubmission", "Mailbox",     "Thread",
    "Identity",       "Core",          "PushSubscription", "SearchSnippet", "VacationResponse",
    "MDN",            "Quota",         "SieveScript",     "Calendar",    "CalendarEvent",
    "CalendarEventNotification", "AddressBook", "ContactCard", "FileNode", "Principal",
    "ShareNotification", "ParticipantIdentity", "CalendarAlert"};

std::string property_name(const PushEmailProperty& p) {
  if (p.variant < kEmailProperties.size()) return std::string(kEmailProperties[p.variant]);
  std::string name = "header:" + p.header_name;
  if (p.form < kHeaderForms.size()) name += kHeaderForms[p.form];
  if (p.all) name += ":all";
  return name;
}

}  // namespace

std::vector<std::string> push_type_names(uint64_t bits) {
  std::vector<std::string> names;
  for (std::size_t k = 0; k < kDataTypes.size(); ++k) {
    if (bits & (uint64_t{1} << k)) names.emplace_back(kDataTypes[k]);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<PushEmailEntry> map_push_email_entries(std::vector<PushEmailEntryV016> entries) {
  std::vector<PushEmailEntry> out;
  for (auto& entry : entries) {
    if (entry.filter_items != 0) continue;
    PushEmailEntry mapped;
    mapped.properties.reserve(entry.properties.size());
    for (const auto& p : entry.properties) mapped.properties.push_back(property_name(p));
    mapped.urgency = std::string(kUrgencies[std::min<std::size_t>(entry.urgency, kUrgencies.size() - 1)]);
    mapped.number = entry.number;
    out.push_back(std::move(mapped));
    entry = {};
  }
  return out;
}

}  // namespace source_v016
