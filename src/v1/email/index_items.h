// Index items of archived mailboxes, e-mail submissions and Sieve scripts,
// read in place from their archives (layouts in archived_values.h), for the
// index builder (v1/common/storage/index_builder.h).
//
//   mailbox     LogContainer(0), Acl(each access entry: rights, account),
//               the mailbox name item
//   name item   RawValue(value: (parent_id - 1):u32be lower(name)
//                        class:  hashed index, field 1, xxh3_128(lower(name)))
//   submission  Value(value: u32be@0 u32be@4 u32be@8 number:u64be ('p'|'f'|'c')
//                     class: hashed index, field 49, u64@12),
//               LogItem(6, no prefix), Counter(2)
//               number: the u64 at 21 when the byte at 20 is set, else 0;
//               the letter from the undo status at 29 (0, 1, 2)
//   sieve       Index(13, name), Blob(size, hash), LogItem(7, no prefix), Quota(size)
//
// lower() lowers ASCII A to Z only; every other byte passes unchanged.
// The views check, when made, that the root and every out-of-line piece the
// items read lie inside the archive; the item builders then never fail.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "v1/common/storage/index_builder.h"
#include "v1/store/bytes.h"
#include "v1/store/store_error.h"

namespace v1::email {

using v1::common::storage::IndexItem;

// An archived mailbox: its name, parent id and access entries.
class ArchivedMailbox {
 public:
  // REQUIRES: `archive` (the root last) outlives the view.
  static v1::store::Result<ArchivedMailbox> view(v1::store::ByteView archive);
  std::string_view name() const { return name_; }
  uint32_t parent_id() const;
  std::vector<v1::common::storage::Grant> access() const;

 private:
  ArchivedMailbox(v1::store::ByteView archive, std::string_view name, v1::store::ByteView access)
      : archive_(archive), name_(name), access_(access) {}
  v1::store::ByteView archive_;
  std::string_view name_;
  v1::store::ByteView access_;
};

// An archived e-mail submission: the 63-byte root alone, whose undo status
// is 0, 1 or 2.
class ArchivedSubmission {
 public:
  static v1::store::Result<ArchivedSubmission> view(v1::store::ByteView archive);
  v1::store::ByteView root() const { return root_; }

 private:
  explicit ArchivedSubmission(v1::store::ByteView root) : root_(root) {}
  v1::store::ByteView root_;
};

// An archived Sieve script: its name, blob hash and size.
class ArchivedSieveScript {
 public:
  static v1::store::Result<ArchivedSieveScript> view(v1::store::ByteView archive);
  std::string_view name() const { return name_; }
  v1::store::BlobHash blob_hash() const;
  uint32_t size() const;

 private:
  ArchivedSieveScript(v1::store::ByteView root, std::string_view name) : root_(root), name_(name) {}
  v1::store::ByteView root_;
  std::string_view name_;
};

IndexItem mailbox_name_item(std::string_view name, uint32_t parent_id);
std::vector<IndexItem> mailbox_index_items(const ArchivedMailbox& mailbox);
std::vector<IndexItem> submission_index_items(const ArchivedSubmission& submission);
std::vector<IndexItem> sieve_script_index_items(const ArchivedSieveScript& script);

}  // namespace v1::email
