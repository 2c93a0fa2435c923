// The raw messages of an e-mail batch: each message's blob is taken from
// the blobs the caller copied for this batch (found by hash, never read
// again) or read whole from the target's blob store.
//
// Reads run one after the other on the caller's thread, in message order;
// the reader hands out exactly one result per message, in that order.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "model/blob.h"
#include "model/kept_blobs.h"
#include "v1/store/blob/blob_store.h"

namespace target_v1::mail {

// One message's raw bytes: kept by the caller, read from the blob store, or
// missing from both.
struct MessageBlob {
  model::Bytes kept;
  std::optional<v1::store::Bytes> read;

  bool missing() const { return !kept && !read; }
  // REQUIRES: !missing().
  std::span<const uint8_t> bytes() const { return kept ? std::span<const uint8_t>(*kept) : std::span<const uint8_t>(*read); }
};

// Where the blobs of a batch are looked for.
struct MessageBlobSource {
  const model::KeptBlobs& kept;
  // The stage's blob store; none when the settings gave none (a read then
  // fails as not configured).
  const std::optional<v1::store::BlobStore>& store;
  const v1::store::BlobKeyRing& keys;
};

// One message's blob; a store failure is the error.
v1::store::Result<MessageBlob> read_message_blob(const model::BlobHash& hash, const MessageBlobSource& source);

// The results for a list of messages, in order.
class MessageBlobReader {
 public:
  MessageBlobReader(std::vector<model::BlobHash> hashes, MessageBlobSource source)
      : hashes_(std::move(hashes)), source_(source) {}
  // The next message's result; none after the last message.
  std::optional<v1::store::Result<MessageBlob>> next();

 private:
  std::vector<model::BlobHash> hashes_;
  MessageBlobSource source_;
  std::size_t next_ = 0;
};

}  // namespace target_v1::mail
