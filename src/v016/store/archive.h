// Archive: the stored form of every structured version 0.16 value, an
// archived payload followed by a trailer that ends in a marker byte.
//
//   stored      := payload [check:u32be] [version:u64be] marker:u8
//   marker bits := 0x80 archived (required) | 0x40 versioned (check and
//                  version present) | 0x20 hashed (check present, read only
//                  without 0x40) | 0x10 LZ4 | 0x0F written 0, ignored
//   payload     := plain bytes | size:u32le lz4_block      (with 0x10)
//   check       := low 32 bits of XXH3-64 (seed 0) of the payload as stored
//
// Payloads above 8192 bytes are compressed when the block is strictly
// shorter than the payload. Plain stored numbers use no trailer: exactly 8
// (or 4) big-endian bytes.
#pragma once

#include <cstdint>

#include "v016/store/aligned_bytes.h"
#include "v016/store/bytes.h"

namespace v016::store {

inline constexpr uint8_t MARKER_ARCHIVED = 0x80;
inline constexpr uint8_t MARKER_VERSIONED = 0x40;
inline constexpr uint8_t MARKER_HASHED = 0x20;
inline constexpr uint8_t MARKER_LZ4 = 0x10;

// Payloads up to this size are always stored plain.
inline constexpr std::size_t COMPRESS_ABOVE = 8192;

struct ArchiveVersion {
  enum class Kind : uint8_t { Versioned, Hashed, Unversioned };
  Kind kind = Kind::Unversioned;
  uint32_t check = 0;    // Versioned and Hashed
  uint64_t version = 0;  // Versioned

  static ArchiveVersion versioned(uint32_t check, uint64_t version) { return {Kind::Versioned, check, version}; }
  static ArchiveVersion hashed(uint32_t check) { return {Kind::Hashed, check, 0}; }
  static ArchiveVersion unversioned() { return {}; }
  bool has_check() const { return kind != Kind::Unversioned; }
  friend bool operator==(const ArchiveVersion&, const ArchiveVersion&) = default;
};

enum class ArchivedType : uint8_t;
struct ArchivedRoot;
class WriteBatch;
// The stored types written through Archive::serialize (archived_*.h).
struct MessageData;
struct Mailbox;
struct Identity;
struct EmailSubmission;
struct SieveScript;
struct FileNode;
struct AddressBook;
struct Calendar;
struct CalendarEvent;
struct ContactCard;
struct CalendarEventNotification;

struct Archive {
  AlignedBytes payload;  // uncompressed, 16-byte aligned
  ArchiveVersion version;

  // Checks the trailer (and the check value when present) and copies or
  // decompresses the payload. Never keeps a reference to `stored`.
  static Result<Archive> unpack(ByteView stored);

  // The stored form of `payload` with the trailer of `flags` (0xA0 or 0xE0:
  // MARKER_HASHED, plus MARKER_VERSIONED for a version slot); the 8-byte
  // version slot is left zero for the writer to fill.
  static Bytes pack(ByteView payload, uint8_t flags);

  // Archives `value`, packs it (0xE0 with the change id as the version for
  // message data, 0xE0 with 1 for the groupware values and the file node,
  // 0xA0 for the others) and appends a Set of property 50 of
  // the batch's current document (the caller selects it). On failure the
  // batch is unchanged.
  static Result<void> serialize(WriteBatch& batch, MessageData value, uint64_t change_id);
  static Result<void> serialize(WriteBatch& batch, Mailbox value);
  static Result<void> serialize(WriteBatch& batch, Identity value);
  static Result<void> serialize(WriteBatch& batch, EmailSubmission value);
  static Result<void> serialize(WriteBatch& batch, SieveScript value);
  static Result<void> serialize(WriteBatch& batch, FileNode value);
  static Result<void> serialize(WriteBatch& batch, AddressBook value);
  static Result<void> serialize(WriteBatch& batch, Calendar value);
  static Result<void> serialize(WriteBatch& batch, CalendarEvent value);
  static Result<void> serialize(WriteBatch& batch, ContactCard value);
  static Result<void> serialize(WriteBatch& batch, CalendarEventNotification value);

  // The root of a stored type in the payload, read in place; defined with
  // the archive layouts in archive_access.h.
  Result<ArchivedRoot> access(ArchivedType type) const;
};

// The low 32 bits of XXH3-64 (seed 0) of `bytes`.
uint32_t archive_check_value(ByteView bytes);

// Plain stored numbers: exactly 8 (or 4) bytes, big-endian; any other
// length is "store.data-corruption" with causedBy.
Result<uint64_t> deserialize_u64_value(ByteView stored);
Result<uint32_t> deserialize_u32_value(ByteView stored);

}  // namespace v016::store
