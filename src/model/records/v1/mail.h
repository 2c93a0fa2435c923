// The decoded mail records of a version 1 store: mailboxes, identities,
// e-mail submissions, Sieve scripts and e-mails, as they travel in
// model::SourceObject::value.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/records/common.h"

namespace model::records::v1 {

// A decoded mailbox (the SourceObject's value).
struct MailboxRecord {
  uint32_t document_id = 0;
  std::string name;
  std::optional<uint32_t> parent;
  std::optional<uint32_t> sort_order;
  uint32_t uid_validity = 0;
  std::vector<uint32_t> subscribers;
  std::vector<std::pair<uint64_t, uint32_t>> acls;  // (rights, account id)
  std::optional<std::string_view> role;
  friend bool operator==(const MailboxRecord&, const MailboxRecord&) = default;
};

using IdentityRecord = model::records::Identity;

using DeliveryEntry = model::records::DeliveryStatus;
using model::records::VacationResponse;

// Every stored field is carried unchanged.
struct EmailSubmissionRecord {
  uint32_t document_id = 0;
  std::array<uint32_t, 3> ids{};
  uint64_t time = 0;
  std::optional<uint64_t> number;
  uint8_t undo_status = 0;
  SubmissionAddress sender;
  std::vector<SubmissionAddress> recipients;
  std::vector<DeliveryEntry> delivery;
  friend bool operator==(const EmailSubmissionRecord&, const EmailSubmissionRecord&) = default;
};

// The stored byte list after the vacation response is not carried.
struct SieveScriptRecord {
  uint32_t document_id = 0;
  std::string name;
  std::array<uint8_t, 32> blob_hash{};
  uint32_t size = 0;
  std::optional<VacationResponse> vacation;
  friend bool operator==(const SieveScriptRecord&, const SieveScriptRecord&) = default;
};

struct EmailRecord {
  uint32_t document_id = 0;
  std::vector<std::string> keywords;
  std::vector<std::pair<uint32_t, uint32_t>> mailboxes;  // (mailbox id, UID)
  std::string headers;  // the leading raw header bytes
  uint64_t change_id = 0;
  uint64_t received_at = 0;
  std::array<uint8_t, 32> blob_hash{};
  uint32_t thread_id = 0;
  uint32_t header_offset = 0;
  uint32_t size = 0;
  friend bool operator==(const EmailRecord&, const EmailRecord&) = default;
};

}  // namespace model::records::v1
