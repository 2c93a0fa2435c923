// The verification of one account: its position against the source's
// change counter, every selected collection object by object (with the
// blobs of e-mails and files and the texts of Sieve scripts), the account
// pointers, the share notifications, for an account with a checkpoint the
// change log and the counters, and in a final run for an account whose copy
// is done the target's quota counters. The per-account task runs it and decides
// what a failure means for the pass.
#pragma once

#include <stop_token>

#include "migrate/orchestrator/verify/context.h"
#include "migrate/orchestrator/verify/explanation_index.h"
#include "migrate/orchestrator/verify/mismatch.h"
#include "migrate/orchestrator/verify/sample.h"

namespace migrate::orchestrator::verify {

// A verification item without object, counted as unexplained.
model::ReportItem verify_item(std::string message);

// Compares the account and adds what differs to `findings`; the first read
// that fails for good, or a shutdown request at a page boundary, ends it.
std::expected<void, RunError> verify_account(VerifyShared& shared, const SelectedAccount& account,
                                             MismatchSink& findings, std::stop_token st = {});

// One collection: the source walk (pages compared with the target's objects
// of the same ids), then the target walk for objects the source lacks.
std::expected<void, RunError> compare_collection(VerifyShared& shared, const ExplanationIndex& explanations,
                                                 MismatchSink& findings, uint32_t account_id,
                                                 model::Collection collection, std::stop_token st = {});

// The task body: runs verify_account; a failure of class transient, batch
// too large or account becomes the item "the account could not be
// verified: {message}" and the task goes on; any other failure drops the
// findings and is the task's result. Then adds the counts to the shared
// counters and records the items for the account.
std::expected<void, RunError> account_task(VerifyShared& shared, const SelectedAccount& account,
                                           std::stop_token st = {});

}  // namespace migrate::orchestrator::verify
