#include "v1/store/scan_callbacks.h"

#include "platform/hash/xxh3.h"
#include "platform/text/utf8.h"

namespace v1::store {

ScanFn collect_key_values_closure(std::vector<std::pair<Bytes, Bytes>>& out, std::size_t limit) {
  return [&out, limit](ByteView key, ByteView value) -> Result<bool> {
    if (key.size() != 10) return true;
    out.emplace_back(Bytes(key.begin(), key.end()), Bytes(value.begin(), value.end()));
    return out.size() < limit;
  };
}

ScanFn collect_keyed_values_closure(std::vector<std::tuple<Bytes, uint64_t, Bytes>>& out, std::size_t limit) {
  return [&out, limit](ByteView key, ByteView value) -> Result<bool> {
    if (key.size() != 10) return true;
    out.emplace_back(Bytes(key.begin(), key.end()), platform::codec::decode_fixed_be<uint64_t>(key.data() + 2),
                     Bytes(value.begin(), value.end()));
    return out.size() < limit;
  };
}

ScanFn collect_range_values_closure(std::map<std::pair<uint8_t, Bytes>, Bytes>& out, uint8_t prefix) {
  return [&out, prefix](ByteView key, ByteView value) -> Result<bool> {
    out[{prefix, Bytes(key.begin(), key.end())}] = Bytes(value.begin(), value.end());
    return true;
  };
}

namespace {

// Stores the hash (when there is one) and counts the row.
Result<bool> record_hash(BlobHashPage& page, uint32_t id, Result<std::optional<BlobHash>> hash) {
  if (!hash) return std::unexpected(std::move(hash.error()));
  if (*hash) page.hashes.emplace_back(id, **hash);
  ++page.seen;
  return !page.limit || page.seen < *page.limit;
}

}  // namespace

ScanFn archived_values_closure(BlobHashPage& page, uint8_t collection, const ArchivedBlobReaders& readers) {
  const ArchivedBlobHash& read = collection == 12 ? readers.file_node : readers.sieve_script;
  return [&page, &read](ByteView key, ByteView value) -> Result<bool> {
    auto id = document_id_of(key);
    if (!id) return std::unexpected(std::move(id.error()));
    page.last_id = *id;
    auto archive = Archive::unpack(value);
    if (!archive) return std::unexpected(std::move(archive.error()));
    return record_hash(page, *id, read(*archive));
  };
}

ScanFn message_metadata_closure(BlobHashPage& page, const ArchivedBlobReaders& readers) {
  return [&page, &read = readers.message_metadata](ByteView key, ByteView value) -> Result<bool> {
    auto id = document_id_of(key);
    if (!id) return std::unexpected(std::move(id.error()));
    page.last_id = *id;
    const std::size_t n = value.size();
    const uint32_t length = n >= 5 ? platform::codec::decode_fixed_le<uint32_t>(value.data() + n - 5) : 0;
    if (n < 5 || (value[n - 1] != 0x80 && value[n - 1] != 0x81) || length > n - 5) {
      return std::unexpected(
          Error(trc::StoreEvent::DataCorruption).details("Invalid message metadata row").caused_by(TW_TRC_LOCATION));
    }
    auto archive = Archive::unpack(value.first(length));
    if (!archive) return std::unexpected(std::move(archive.error()));
    return record_hash(page, *id, read(*archive));
  };
}

ScanFn tally_message_sizes_closure(uint64_t& total, uint64_t& count, const MessageSizeReader& size_of) {
  return [&total, &count, &size_of](ByteView key, ByteView value) -> Result<bool> {
    auto id = document_id_of(key);
    if (!id) return std::unexpected(std::move(id.error()));
    auto size = size_of(value);
    if (!size) return std::unexpected(std::move(size.error()));
    total += *size;
    ++count;
    return true;
  };
}

namespace {

// The reader of `collection` and whether its objects count as events or
// notifications; null for collections that add nothing.
const ArchivedSizeReader* size_reader_of(const ArchivedSizeReaders& readers, uint8_t collection) {
  switch (collection) {
    case 5:
      return &readers.sieve_script;
    case 8:
      return &readers.calendar;
    case 9:
      return &readers.calendar_event;
    case 10:
      return &readers.address_book;
    case 11:
      return &readers.contact_card;
    case 12:
      return &readers.file_node;
    case 13:
      return &readers.notification;
    default:
      return nullptr;
  }
}

}  // namespace

ScanFn tally_archived_sizes_closure(ArchivedSizeTally& tally, const ArchivedSizeReaders& readers) {
  return [&tally, &readers](ByteView key, ByteView value) -> Result<bool> {
    auto id = document_id_of(key);
    if (!id) return std::unexpected(std::move(id.error()));
    auto archive = Archive::unpack(value);
    if (!archive) return std::unexpected(std::move(archive.error()));
    if (tally.collection == 4) {
      ++tally.submission_count;
      return true;
    }
    const ArchivedSizeReader* read = size_reader_of(readers, tally.collection);
    if (read == nullptr) return true;
    if (!*read) {
      return std::unexpected(unexpected_error(
          "the size reader of collection " + std::to_string(tally.collection) + " is not yet available",
          TW_TRC_LOCATION));
    }
    auto size = (*read)(*archive);
    if (!size) return std::unexpected(std::move(size.error()));
    tally.total_size += *size;
    if (tally.collection == 9) ++tally.event_count;
    if (tally.collection == 13) ++tally.notification_count;
    return true;
  };
}

namespace build {

ScanFn node_lease_closure(std::vector<NodeLease>& out, uint64_t reference_time) {
  return [&out, reference_time](ByteView key, ByteView value) -> Result<bool> {
    if (key.size() != 3 || key[0] != 1 || value.size() <= 8) return true;
    const ByteView host = value.subspan(8);
    if (!platform::text::is_valid_utf8(host)) return true;
    NodeLease lease;
    lease.host.assign(host.begin(), host.end());
    lease.expiry = platform::codec::decode_fixed_be<uint64_t>(value.data());
    lease.expired_for = reference_time > lease.expiry ? reference_time - lease.expiry : 0;
    lease.hash = platform::hash::xxh3_64(value);
    lease.node_id = platform::codec::decode_fixed_be<uint16_t>(key.data() + 1);
    out.push_back(std::move(lease));
    return true;
  };
}

}  // namespace build
}  // namespace v1::store
