// Record structures that both store versions hold in the same form: the
// participant identities of an account, e-mail identities, the addresses of
// identities and submissions, a submission's delivery status, a script's vacation response,
// the time stamps of groupware objects and the per-account preferences of
// calendars and address books with their default alerts. The version 0.16
// and version 1 records (v016/, v1/) use them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace model::records {

// The participant identities of an account (principal property 45), carried
// in model::AccountPointers::participant_identities.
struct ParticipantIdentities {
  struct Entry {
    uint32_t number = 0;
    std::optional<std::string> optional_text;
    std::string text;
    friend bool operator==(const Entry&, const Entry&) = default;
  };
  std::vector<Entry> entries;
  std::string text;
  uint32_t number = 0;
  friend bool operator==(const ParticipantIdentities&, const ParticipantIdentities&) = default;
};

// An address of an identity's reply-to or bcc list.
struct EmailAddress {
  std::optional<std::string> name;
  std::string email;
  friend bool operator==(const EmailAddress&, const EmailAddress&) = default;
};

// An e-mail identity, every stored field.
struct Identity {
  uint32_t document_id = 0;
  std::string name;
  std::string email;
  std::optional<std::vector<EmailAddress>> reply_to;
  std::optional<std::vector<EmailAddress>> bcc;
  std::string text_signature;
  std::string html_signature;
  friend bool operator==(const Identity&, const Identity&) = default;
};

// A submission's envelope address with its optional (name, value)
// parameters, in stored order.
struct SubmissionAddress {
  std::string email;
  std::optional<std::vector<std::pair<std::string, std::optional<std::string>>>> parameters;
  friend bool operator==(const SubmissionAddress&, const SubmissionAddress&) = default;
};

struct DeliveryStatus {
  std::string recipient;
  std::string smtp_reply;
  uint8_t delivered = 0;
  uint8_t displayed = 0;
  friend bool operator==(const DeliveryStatus&, const DeliveryStatus&) = default;
};

struct VacationResponse {
  std::optional<uint64_t> from_date;
  std::optional<uint64_t> to_date;
  std::optional<std::string> subject;
  std::optional<std::string> text_body;
  std::optional<std::string> html_body;
  friend bool operator==(const VacationResponse&, const VacationResponse&) = default;
};

struct Timestamps {
  uint64_t created = 0;
  uint64_t modified = 0;
  friend bool operator==(const Timestamps&, const Timestamps&) = default;
};

struct DefaultAlert {
  std::string text;
  std::string duration;  // the offset as duration text
  uint16_t number = 0;
  friend bool operator==(const DefaultAlert&, const DefaultAlert&) = default;
};

struct CalendarPreference {
  uint32_t account_id = 0;
  std::string name;
  std::optional<std::string> description;
  uint32_t sort_order = 0;
  std::optional<std::string> color;
  uint16_t flags = 0;
  // A zone name, or a custom zone as iCalendar text; neither for the
  // default zone.
  std::optional<std::string> time_zone;
  std::optional<std::string> custom_time_zone;
  std::vector<DefaultAlert> default_alerts;
  friend bool operator==(const CalendarPreference&, const CalendarPreference&) = default;
};

struct AddressBookPreference {
  uint32_t account_id = 0;
  std::string name;
  std::optional<std::string> description;
  uint32_t sort_order = 0;
  friend bool operator==(const AddressBookPreference&, const AddressBookPreference&) = default;
};

}  // namespace model::records
