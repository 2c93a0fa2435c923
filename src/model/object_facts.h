// What the orchestrator needs to know of one decoded source object to cut
// batches and copy blobs, without knowing the object's decoded type: what
// the object adds to the 256-byte base of its size estimate, and the blob it
// refers to (an e-mail's message, a Sieve script's text, a file's content),
// and for file nodes their parent, so that folders are written parent-first.
#pragma once

#include <cstdint>
#include <optional>

#include "model/blob.h"

namespace model {

struct ObjectFacts {
  // Added to 256 bytes in the object's size estimate.
  uint64_t extra_bytes = 0;
  std::optional<BlobHash> blob;
  // The referenced blob's size in bytes.
  uint64_t blob_size = 0;
  // File nodes: the folder that holds the node, none at the top.
  std::optional<uint32_t> parent_id;
};

}  // namespace model
