// Record structures that both store versions hold in the same form: the
// participant identities of an account and the addresses of identities and
// submissions. The version 0.16 and version 1 records (v016/, v1/) use them.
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

// A submission's envelope address with its optional (name, value)
// parameters, in stored order.
struct SubmissionAddress {
  std::string email;
  std::optional<std::vector<std::pair<std::string, std::optional<std::string>>>> parameters;
  friend bool operator==(const SubmissionAddress&, const SubmissionAddress&) = default;
};

}  // namespace model::records
