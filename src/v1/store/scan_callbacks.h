// Range-scan callbacks of the version 1 store: each turns the caller's
// captured state into a ScanFn for Store::iterate. They write only into the
// state captured by reference, which must outlive the scan.
//
// Document ids are the big-endian u32 in the last four bytes of a key; a key
// shorter than that ends the scan with the key reader's error. Bitmaps are
// any set type with insert(uint32_t) (and contains(uint32_t) for filters).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/codec/fixed.h"
#include "v1/store/archive.h"
#include "v1/store/backend.h"
#include "v1/store/key_reader.h"
#include "v1/store/value_class.h"

namespace v1::store {

inline Result<uint32_t> document_id_of(ByteView key) {
  return deserialize_be_u32(key, key.size() < 4 ? key.size() : key.size() - 4);
}

// Every document id goes into `out`.
template <class Bitmap>
ScanFn document_ids_closure(Bitmap& out) {
  return [&out](ByteView key, ByteView) -> Result<bool> {
    auto id = document_id_of(key);
    if (!id) return std::unexpected(std::move(id.error()));
    out.insert(*id);
    return true;
  };
}

// Document ids present in `filter` go into `out`.
template <class Bitmap>
ScanFn document_set_closure(Bitmap& out, const Bitmap& filter) {
  return [&out, &filter](ByteView key, ByteView) -> Result<bool> {
    auto id = document_id_of(key);
    if (!id) return std::unexpected(std::move(id.error()));
    if (filter.contains(*id)) out.insert(*id);
    return true;
  };
}

// Keys of exactly 10 bytes whose bytes 2..5 are zero: the u32 in bytes 6..9.
// Other keys are skipped.
template <class Bitmap>
ScanFn key10_ids_closure(Bitmap& out) {
  return [&out](ByteView key, ByteView) -> Result<bool> {
    if (key.size() == 10 && key[2] == 0 && key[3] == 0 && key[4] == 0 && key[5] == 0) {
      out.insert(platform::codec::decode_fixed_be<uint32_t>(key.data() + 6));
    }
    return true;
  };
}

// 10-byte keys: (key, value) copies until `limit` entries are collected.
ScanFn collect_key_values_closure(std::vector<std::pair<Bytes, Bytes>>& out, std::size_t limit);

// 10-byte keys: (key, the u64 in key bytes 2..9, value) until `limit`.
ScanFn collect_keyed_values_closure(std::vector<std::tuple<Bytes, uint64_t, Bytes>>& out, std::size_t limit);

// Every entry into `out` under (range prefix, key); a later equal key
// replaces the earlier value.
ScanFn collect_range_values_closure(std::map<std::pair<uint8_t, Bytes>, Bytes>& out, uint8_t prefix);

// --- blob hashes of an account's stored objects -----------------------------------------
// The account-destruction task pages through an account's e-mails, file
// nodes and Sieve scripts and collects the blob hash of each. Per page it
// hands the scan one BlobHashPage; every row handled counts towards the
// limit, and the last document id seen lets the next page start after it.
struct BlobHashPage {
  uint32_t last_id = 0;
  std::vector<std::pair<uint32_t, BlobHash>> hashes;
  uint64_t seen = 0;
  std::optional<uint64_t> limit;
};

// Validates an unpacked archived object and gives its 32-byte blob hash, or
// nothing when the object holds none (a file node without content). The
// readers belong to the code that owns each archived type; a value that
// does not validate fails with that code's "store.data-corruption".
using ArchivedBlobHash = std::function<Result<std::optional<BlobHash>>(const Archive& archive)>;

struct ArchivedBlobReaders {
  ArchivedBlobHash file_node;         // collection 12
  ArchivedBlobHash sieve_script;      // every other collection
  ArchivedBlobHash message_metadata;  // e-mails
};

// File nodes (collection 12) or Sieve scripts (any other collection): the
// value is unpacked and read by the type's reader; (id, hash) is pushed when
// there is a hash. Continues while no limit is set or `seen` is below it.
ScanFn archived_values_closure(BlobHashPage& page, uint8_t collection, const ArchivedBlobReaders& readers);

// E-mail metadata rows: `archive length:4le marker` with marker 0x80 or
// 0x81 and length <= value length - 5; a row without that trailer fails with
// "store.data-corruption" ("Invalid message metadata row"). The first
// `length` bytes are unpacked and read as message metadata.
ScanFn message_metadata_closure(BlobHashPage& page, const ArchivedBlobReaders& readers);

// --- message sizes -------------------------------------------------------------------------
// The 32-bit message size held by stored message data (its plain LEB128
// form); owned by the mail code, which fails with "store.data-corruption".
using MessageSizeReader = std::function<Result<uint32_t>(ByteView value)>;

// Adds each message's size to `total` and one to `count`; the key must hold
// a document id. Always continues.
ScanFn tally_message_sizes_closure(uint64_t& total, uint64_t& count, const MessageSizeReader& size_of);

// --- object sizes --------------------------------------------------------------------------
// The size tally of one collection of an account: what the quota recount
// compares between source and target.
struct ArchivedSizeTally {
  uint8_t collection = 0;
  uint64_t total_size = 0;
  uint64_t event_count = 0;
  uint64_t notification_count = 0;
  uint64_t submission_count = 0;
};

// Validates an unpacked archived object and gives the size it counts for.
// The readers belong to the code that owns each archived type; a value that
// does not validate fails with that code's "store.data-corruption".
using ArchivedSizeReader = std::function<Result<uint64_t>(const Archive& archive)>;

struct ArchivedSizeReaders {
  ArchivedSizeReader sieve_script;    // collection 5
  ArchivedSizeReader calendar;        // 8
  ArchivedSizeReader calendar_event;  // 9
  ArchivedSizeReader address_book;    // 10
  ArchivedSizeReader contact_card;    // 11
  ArchivedSizeReader file_node;       // 12
  ArchivedSizeReader notification;    // 13
};

// Per entry: the key must hold a document id; the value is unpacked; an
// e-mail submission (4) only counts, the kinds with a reader add their size
// (events and notifications also count), other collections add nothing. A
// collection whose reader is not given yet fails with "not yet available".
ScanFn tally_archived_sizes_closure(ArchivedSizeTally& tally, const ArchivedSizeReaders& readers);

namespace build {

struct NodeLease {
  std::string host;
  uint64_t expiry = 0;
  uint64_t expired_for = 0;  // seconds the reference time exceeds the expiry
  uint64_t hash = 0;         // XXH3-64 of the whole value
  uint16_t node_id = 0;
  friend bool operator==(const NodeLease&, const NodeLease&) = default;
};

// Keys [1][node id:2be] with values [expiry:8be][host name, UTF-8]; keys of
// another shape and malformed values are skipped.
ScanFn node_lease_closure(std::vector<NodeLease>& out, uint64_t reference_time);

}  // namespace build
}  // namespace v1::store
