// The decoded mail records of a version 0.16 store: mailboxes, identities,
// e-mail submissions, Sieve scripts and e-mails, as they travel in
// model::SourceObject::value.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/blob.h"
#include "model/records/common.h"

namespace model::records::v016 {

struct Mailbox {
  uint32_t document_id = 0;
  std::string name;
  std::optional<uint32_t> parent;
  std::optional<std::string> role;
  std::optional<uint32_t> sort_order;
  uint32_t uid_validity = 0;
  std::vector<uint32_t> subscribers;
  std::vector<std::pair<uint32_t, uint64_t>> acls;
  friend bool operator==(const Mailbox&, const Mailbox&) = default;
};

using model::records::Identity;

using model::records::DeliveryStatus;
using model::records::VacationResponse;

// Every stored field of a submission, in stored order.
struct EmailSubmission {
  uint32_t document_id = 0;
  std::array<uint32_t, 3> ids{};
  uint64_t time = 0;
  std::optional<uint64_t> number;
  uint8_t undo_status = 0;
  SubmissionAddress sender;
  std::vector<SubmissionAddress> recipients;
  std::vector<DeliveryStatus> delivery_status;
  friend bool operator==(const EmailSubmission&, const EmailSubmission&) = default;
};

struct SieveScript {
  uint32_t document_id = 0;
  std::string name;
  model::BlobHash blob_hash{};
  uint32_t size = 0;
  std::optional<VacationResponse> vacation;
  friend bool operator==(const SieveScript&, const SieveScript&) = default;
};

struct Email {
  uint32_t document_id = 0;
  std::vector<std::string> keywords;
  // (mailbox id, UID), in stored order.
  std::vector<std::pair<uint32_t, uint32_t>> mailboxes;
  // The header offset H and the first L - H bytes of the L raw header bytes
  // (none when L <= H).
  uint32_t header_offset = 0;
  std::vector<uint8_t> headers;
  uint64_t change_id = 0;
  uint64_t received_at = 0;
  model::BlobHash blob_hash{};
  uint32_t thread_id = 0;
  uint32_t size = 0;
  friend bool operator==(const Email&, const Email&) = default;
};

}  // namespace model::records::v016
