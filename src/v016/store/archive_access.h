// Typed access to the payload of an unpacked Archive: the zero-copy archive
// encoding the version 0.16 store keeps its structured values in, read in
// place. A payload with a check value is trusted (only its length is
// checked); one without is validated in full against the type's layout.
//
//   numbers   little-endian at natural alignment; bool 0|1; tag u8
//   struct    fields in declaration order, each aligned; root = the last
//             S bytes of the payload, at a multiple of its alignment
//   optional  tag 0 (absent) | tag 1, value at its alignment
//   relptr    i32 added to the position of the pointer field
//   list      relptr:i32 count:u32 -> count items of the item size
//   boxed     relptr:i32 len:u32 -> len bytes (UTF-8 for text)
//   string    inline: up to 8 bytes padded with 0xFF (first byte not in
//             0x80..0xBF) | out of line: 0x80 + len & 0x3F, (len >> 6):u24le,
//             offset:i32 from the string field; len > 8
//
// Out-of-line data precedes what points to it; the regions of one object
// follow field order without overlap; a list's items hold their own
// out-of-line data before them. Root layouts are listed in
// archive_access.cc.
#pragma once

#include <cstdint>
#include <optional>

#include "v016/store/archive.h"

namespace v016::store {

// The stored types read through an archive, with the collection they live in.
enum class ArchivedType : uint8_t {
  EmailMetadata,     // collection 0, root 72, alignment 8
  EmailMessageData,  // collection 0, root 24, alignment 4
  Mailbox,           // collection 1, root 44, alignment 4
  Identity,          // collection 3, root 56, alignment 4
  EmailSubmission,   // collection 4, root 80, alignment 8
  SieveScript,       // collection 5, root 128, alignment 8
  FileNode,          // collection 12, root 112, alignment 8
  TermIndex,         // full-text term index, root 16, alignment 4
  QueuedMessage,     // outbound queue message (subspace 'e'), root 120, alignment 8
};

// The root of an accessed value: its position in the payload, which must
// outlive every read through it, and the value's version.
struct ArchivedRoot {
  ByteView payload;
  std::size_t offset;  // of the root's first byte in the payload
  ArchiveVersion version;

  const uint8_t* data() const { return payload.data() + offset; }
};

// In-place readers of a field at `field` (an offset in the payload). They
// check every position against the payload, so a trusted value that is
// corrupt reads as absent instead of outside its buffer.
//   archived_list: the items' bytes (count * item_size) of a list field
//   archived_bytes: the bytes of a boxed text or byte list field
std::optional<ByteView> archived_list(ByteView payload, std::size_t field, std::size_t item_size);
std::optional<ByteView> archived_bytes(ByteView payload, std::size_t field);
// The bytes of an 8-byte string field (inline or out of line).
std::optional<ByteView> archived_string(ByteView payload, std::size_t field);

// Archive::access(type) gives the root of `type`, or an error: a trusted
// payload shorter than the root gives "store.data-corruption" ("Archive size
// mismatch, expected {} bytes but got {} bytes."); an untrusted payload that
// fails validation gives "store.deserialize-error" ("Archive access failed").

// Whether an untrusted payload holds a valid root of `type`.
bool validate_archived(ByteView payload, ArchivedType type);

}  // namespace v016::store
