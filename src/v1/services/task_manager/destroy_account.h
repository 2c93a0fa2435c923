// The blob links of a destroyed account: every blob its e-mails, file nodes
// and Sieve scripts reference loses the link to that document. Nothing else
// is removed (documents, metadata rows, archived objects and the blobs
// themselves stay); the account wipe removes the rest in steps of its own.
//
//   read    c  A 00 71 D   e-mail metadata row (blob hash: its first field)
//           p  A 0C 50 D   archived file node (collection 12)
//           p  A 05 50 D   archived Sieve script (collection 5)
//   clear   k  hash:32 A C D
//
// Scans run per collection (on PostgreSQL in pages of kPageRows rows); the
// clears go into batches committed when above 5000000 bytes or 5000
// operations, checked before each clear is added.
//
// Archived file nodes are read through the groupware code's checked view;
// only a node holding file content references a blob. A row that does not
// read fails the scan.
#pragma once

#include <cstdint>

#include "v1/store/store.h"

namespace v1::services::task_manager::destroy_account {

inline constexpr std::size_t kPageRows = 5000;
inline constexpr std::size_t kUnlinkBytes = 5'000'000;
inline constexpr std::size_t kUnlinkOps = 5000;

// Removes the blob links of the account's e-mails, file nodes and Sieve
// scripts from the data store.
v1::store::Result<void> scan(const v1::store::Store& store, uint32_t account_id);

}  // namespace v1::services::task_manager::destroy_account
