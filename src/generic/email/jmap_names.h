// The names both server versions give e-mail properties, the parts of an
// e-mail push setting and data types, by the numbers they store.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace generic::email {

// The named e-mail properties by stored number; 11 is the header property,
// which has no name of its own. Version 0.16 knows the first
// kEmailPropertyCountV016 of them, version 1 all.
inline constexpr std::array<std::string_view, 43> kEmailPropertyNames = {
    "id",          "blobId",      "threadId",      "mailboxIds",        "keywords",    "size",
    "receivedAt",  "name",        "email",         "addresses",         "value",       "",
    "messageId",   "inReplyTo",   "references",    "sender",            "from",        "to",
    "cc",          "bcc",         "replyTo",       "subject",           "sentAt",      "textBody",
    "htmlBody",    "attachments", "partId",        "headers",           "type",        "charset",
    "disposition", "cid",         "language",      "location",          "subParts",    "bodyStructure",
    "bodyValues",  "isEncodingProblem", "isTruncated", "hasAttachment", "preview",     "metadata",
    "privateMetadata"};
inline constexpr std::size_t kEmailPropertyCountV016 = 41;

// The properties an e-mail push setting may name, by their stored push
// number: each one's property number above.
inline constexpr std::array<uint8_t, 26> kPushEmailPropertyNumbers = {
    0, 1, 2, 3, 4, 5, 6, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 40, 39, 35, 36, 23, 24, 25, 27};

// Their names, by push number.
inline constexpr std::array<std::string_view, kPushEmailPropertyNumbers.size()> kPushEmailPropertyNames = [] {
  std::array<std::string_view, kPushEmailPropertyNumbers.size()> names{};
  for (std::size_t i = 0; i < names.size(); ++i) names[i] = kEmailPropertyNames[kPushEmailPropertyNumbers[i]];
  return names;
}();

// The form suffix of a header property in a push setting, by stored number
// (the raw form has none).
inline constexpr std::array<std::string_view, 7> kPushHeaderForms = {
    "", ":asText", ":asAddresses", ":asGroupedAddresses", ":asMessageIds", ":asDate", ":asURLs"};

// The urgency of a push setting, by stored number.
inline constexpr std::array<std::string_view, 4> kPushUrgencies = {"very-low", "low", "normal", "high"};

// The data types by their bit in a stored data type set.
inline constexpr std::array<std::string_view, 23> kDataTypeNames = {
    "Email",          "EmailDelivery",     "EmailSubmission",     "Mailbox",       "Thread",
    "Identity",       "Core",              "PushSubscription",    "SearchSnippet", "VacationResponse",
    "MDN",            "Quota",             "SieveScript",         "Calendar",      "CalendarEvent",
    "CalendarEventNotification",           "AddressBook",         "ContactCard",   "FileNode",
    "Principal",      "ShareNotification", "ParticipantIdentity", "CalendarAlert"};

}  // namespace generic::email
